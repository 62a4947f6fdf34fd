#include "gxt/GxtFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrendel {

// Saving hands the archive to the file in pieces as it is laid out; the
// pieces must add up to exactly the bytes of the whole-file writer.
namespace {

// A table whose one text is longer than a piece, so that it is split, and
// many small texts around it, so that fixed-size fields fall on the seams.
void fill(ArchiveStore& store)
{
    store.setUpEmpty();
    store.addTable(makeName("BIG"));
    store.addTable(makeName("SMALL"));
    store.addKey(2, makeName("A"), "x");
    store.addKey(2, makeName("LONG"), std::string(300'000, 'L'));
    store.addKey(2, makeName("Z"), "");
    for (int k = 1; k <= 3000; ++k)
        store.addKey(3, makeName("K" + std::to_string(k)), std::string(std::size_t(k % 97), char(k % 255 + 1)));
}

TEST(GxtPieces, AddUpToTheWholeFileAndLeaveTheOffsets)
{
    ArchiveStore whole, pieced;
    fill(whole);
    fill(pieced);
    const std::string expected = gxt::writeArchive(whole);
    gxt::setTextOffsets(whole);

    std::vector<std::size_t> sizes;
    std::string joined;
    ASSERT_TRUE(gxt::writeArchive(pieced, [&](std::string_view piece) {
        sizes.push_back(piece.size());
        joined.append(piece);
        return true;
    }));
    EXPECT_GT(sizes.size(), 2u);
    EXPECT_EQ(joined.size(), expected.size());
    EXPECT_TRUE(joined == expected);
    // Writing leaves the offsets to the save that goes through; setting them
    // afterwards gives the positions of the texts in the file written.
    EXPECT_EQ(pieced.keyOffset(3, 3000), 0);
    gxt::setTextOffsets(pieced);
    for (int t = 2; t <= 3; ++t) {
        for (int k = 1; k <= whole.keyCount(t); ++k)
            ASSERT_EQ(pieced.keyOffset(t, k), whole.keyOffset(t, k)) << t << " " << k;
    }
    EXPECT_EQ(joined.substr(std::size_t(pieced.keyOffset(2, 2)), 4), std::string("L\0L\0", 4));
}

TEST(GxtPieces, AStoppedSinkEndsTheWriting)
{
    ArchiveStore pieced;
    fill(pieced);
    int calls = 0;
    EXPECT_FALSE(gxt::writeArchive(pieced, [&](std::string_view) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

TEST(GxtPieces, TheEmptyArchiveIsOnePieceOfItsBytes)
{
    ArchiveStore store;
    store.setUpEmpty();
    std::vector<std::string> pieces;
    ASSERT_TRUE(gxt::writeArchive(store, [&](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
    }));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], gxt::writeArchive(store));
    EXPECT_EQ(pieces[0].size(), 36u);
}

} // namespace

} // namespace tavrendel
