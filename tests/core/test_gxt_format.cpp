#include "gxt/GxtBytes.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtFormat.h"
#include "gxt/GxtLayout.h"

#include "support/GxtFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace tavrendel {

using namespace fixtures;

namespace {

Contents read(std::string_view bytes)
{
    const auto result = gxt::readArchive(bytes);
    EXPECT_EQ(result.error(), "");
    return result ? contentsOf(**result) : Contents{};
}

std::int32_t le32At(const std::string& bytes, std::size_t at)
{
    std::int32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = std::int32_t(std::uint32_t(value) << 8 | static_cast<unsigned char>(bytes.at(at + std::size_t(i))));
    return value;
}

} // namespace

TEST(GxtCount, FromASizeRoundsHalfToEven)
{
    const struct {
        std::int32_t size;
        std::int32_t count;
    } cases[] = {
        {24, 2},
        {13, 1},
        {19, 2},
        {6, 0},
        {18, 2},
        {30, 2},
        {0, 0},
        {7, 1},
        {42, 4},
        {54, 4},
        {1206, 100},
        {1207, 101},
        {36006, 3000},
        {36007, 3001},
        {-6, 0},
        {-7, -1},
        {-18, -2},
        {-30, -2},
        {INT32_MAX, 178956971},
        {INT32_MIN, -178956971},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gxt::layout::countFromSize(c.size), c.count) << "size " << c.size;
}

// Files that the writer makes and the reader takes back: the bytes, what
// they hold (with the offsets a load gives) and the absolute offsets that a
// save sets.
TEST(GxtFormat, FixturesReadAndWriteBothWays)
{
    const struct {
        const char* what;
        std::string bytes;
        Contents contents;
        std::vector<std::int32_t> savedOffsets;
    } cases[] = {
        {"the worked example", workedExampleBytes, workedExample, {72, 80, 124}},
        {"the empty archive", emptyArchiveBytes, {{N("MAIN"), {}}}, {}},
        {"a table without keys in the middle, names kept byte for byte and unsorted",
         "TABL"s + le32(36) + N("MAIN") + le32(44) + N("ZERO") + le32(76) + "LAST\0\xFF\x01Q"s
             + le32(100)
             // 44: an empty text takes one unit; 2 alignment bytes follow
             + "TKEY" + le32(12) + le32(0) + N("A") + "TDAT" + le32(2) + text("")
             + "\0\0"s
             // 76: no keys, and the next block starts at its data start
             + N("ZERO") + "TKEY" + le32(0) + "TDAT"
             + le32(0)
             // 100: the last block, with no alignment bytes after it
             + "LAST\0\xFF\x01Q"s + "TKEY" + le32(24) + le32(0) + "ABC\0XYZ\0"s + le32(6) + "12345678" + "TDAT"
             + le32(10) + text("Hi") + text("!"),
         {{N("MAIN"), {{N("A"), "", 0}}},
          {N("ZERO"), {}},
          {"LAST\0\xFF\x01Q"s, {{"ABC\0XYZ\0"s, "Hi", 0}, {"12345678", "!", 6}}}},
         {72, 148, 154}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.bytes), c.contents);

        auto store = storeOf(c.contents);
        EXPECT_EQ(escaped(gxt::writeArchive(*store)), escaped(c.bytes));
        gxt::setTextOffsets(*store);
        std::vector<std::int32_t> offsets;
        for (const Table& table : contentsOf(*store))
            for (const Key& key : table.keys)
                offsets.push_back(key.offset);
        EXPECT_EQ(offsets, c.savedOffsets);
    }
}

// The reader finds the blocks one after the other, trusting only the sizes
// and offsets that lead it there.
TEST(GxtReader, FollowsTheBlocksNotTheDirectory)
{
    const std::string tailAfterMain = N("SECOND") + "TKEY" + le32(0) + "TDAT" + le32(0);
    const Contents mainAndSecond{{N("MAIN"), {}}, {N("SECOND"), {}}};
    std::string junkDirectory = workedExampleBytes;
    junkDirectory.replace(8, 24, "NOTMAIN\0"s + le32(-7) + "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s + le32(99999));
    std::string lastSizePastTheEnd = workedExampleBytes;
    lastSizePastTheEnd.replace(120, 4, le32(100000));

    // Keys that point into one text at twenty places: their texts come to
    // far more characters than the room the reader makes for a file's texts
    // at the start, half its bytes.
    std::string longText;
    for (int i = 0; i < 200; ++i)
        longText += char('a' + i % 26);
    std::string manyPlaces = "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(240);
    Contents manyPlacesContents{{N("MAIN"), {}}};
    for (int k = 0; k < 20; ++k) {
        manyPlaces += le32(2 * k) + N("K" + std::to_string(k));
        manyPlacesContents[0].keys.push_back({N("K" + std::to_string(k)), longText.substr(std::size_t(k)), 2 * k});
    }
    manyPlaces += "TDAT" + le32(402) + text(longText);

    const struct {
        const char* what;
        std::string bytes;
        Contents contents;
    } cases[] = {
        {"texts that overlap at twenty places, longer than the room made at the start", manyPlaces, manyPlacesContents},
        {"texts one after another, some of which hold a 0 unit before their end",
         textsEndingEarly(),
         {{N("MAIN"),
           {{N("K1"), "abc", 0},
            {N("K2"), std::string(20, 'x'), 24},
            {N("K3"), std::string(9, 'z'), 70},
            {N("K4"), "", 152},
            {N("K5"), "last", 158}}}}},
        {"directory size 18: two tables, the first block at 26, the second aligned to 44",
         "TABL"s + le32(18) + std::string(18, '\x7F') + "TKEY" + le32(0) + "TDAT" + le32(0) + "\0\0"s + tailAfterMain,
         mainAndSecond},
        {"directory size 30: two tables, the first block at 38, the second aligned to 56",
         "TABL"s + le32(30) + std::string(30, '\x7F') + "TKEY" + le32(0) + "TDAT" + le32(0) + "\0\0"s + tailAfterMain,
         mainAndSecond},
        {"key directory size 18: two keys, \"TDAT\" right after their 24 bytes",
         "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(18) + le32(0) + N("ONE") + le32(4) + N("TWO")
             + "TDAT" + le32(8) + text("a") + text("b"),
         {{N("MAIN"), {{N("ONE"), "a", 0}, {N("TWO"), "b", 4}}}}},
        {"names and block offsets of the directory are never read", junkDirectory, workedExample},
        {"texts in any order, overlapping, sharing their ends, at an odd offset",
         "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(60) + le32(6) + N("K1") + le32(0) + N("K2")
             + le32(2) + N("K3") + le32(10) + N("K4") + le32(1) + N("K5") + "TDAT" + le32(12) + text("Hi") + text("Yo"),
         {{N("MAIN"),
           {{N("K1"), "Yo", 6}, {N("K2"), "Hi", 0}, {N("K3"), "i", 2}, {N("K4"), "", 10}, {N("K5"), "\0"s, 1}}}}},
        {"every unit but 0 gives its low byte, and the text goes on after a 256",
         "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(12) + le32(0) + N("U") + "TDAT" + le32(16)
             + units({65, 321, 256, 66, 0x8041, 0xFF80, 0x80FF, 0}),
         {{N("MAIN"), {{N("U"), "AA\0BA\x80\xFF"s, 0}}}}},
        {"bytes after the last block are not read", workedExampleBytes + "\1\2\3"s, workedExample},
        {"the last text data size may point past the end", lastSizePastTheEnd, workedExample},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.bytes), c.contents);
    }
}

// Load reads a file through a window, front to back as the blocks come,
// keeping what the window holds as it moves on and growing it to hold a
// table's texts, and gets what the reader gets from the bytes in memory,
// wherever the texts lie: also a table's texts longer than the window can
// grow to, texts out of order, and a text that points back into the block
// before.
TEST(GxtReader, LoadReadsThroughAWindowWhatTheReaderReadsInMemory)
{
    std::string textInTheBlockBefore = workedExampleBytes; // XTRA's K1 at MAIN's "Bye"
    textInTheBlockBefore.replace(104, 4, le32(72 - 124));
    std::string shared = workedExampleBytes; // MAIN's HI at BYE's text
    shared.replace(52, 4, le32(0));
    std::mt19937 random(7);
    Contents large = randomContents(random, 8, 400, 600);
    large[0].keys.push_back({N("LONG"), std::string(300'000, 'L'), 0}); // 600 KB of units
    std::string largeBytes = gxt::writeArchive(*storeOf(large));
    // A table whose texts take more than the largest window, between others.
    Contents huge = randomContents(random, 1, 50, 100);
    huge.push_back({N("HUGE"), randomContents(random, 1, 50, 100)[0].keys});
    huge[1].keys.push_back({N("HUGE"), std::string(std::size_t(gxt::FileWindow::largestWindow / 2 + 1000), 'H'), 0});
    huge.push_back({N("AFTER"), randomContents(random, 1, 50, 100)[0].keys});
    const std::string hugeBytes = gxt::writeArchive(*storeOf(huge));
    // Keys 1 and 2 of MAIN trade texts, so that the window goes back.
    std::string backAndForth = largeBytes;
    if (large[0].keys.size() >= 2) {
        backAndForth.replace(std::size_t(8 + 12 * large.size() + 8), 4,
                             le32(le32At(largeBytes, 8 + 12 * large.size() + 8 + 12)));
        backAndForth.replace(std::size_t(8 + 12 * large.size() + 8 + 12), 4, le32(0));
    }
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"as the writer lays it out", workedExampleBytes},
        {"a text in the block before", textInTheBlockBefore},
        {"keys that share a text", shared},
        {"a large archive", largeBytes},
        {"a table's texts beyond the largest window", hugeBytes},
        {"texts out of order", backAndForth},
        {"texts that hold a 0 unit before their end", textsEndingEarly()},
        {"the store's capacity of keys", threeThousandKeysBytes()},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<gxt::LoadedFile> loaded = gxt::loadFile(dir.add("a.gxt", c.bytes));
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ(contentsOf(*loaded->archive), read(c.bytes));
        EXPECT_TRUE(loaded->bytes.empty());
        // The export's walk of the file is handed the same tables, names and
        // texts, in the same order.
        struct Recorder : gxt::ArchiveVisitor {
            std::vector<std::pair<std::string, std::string>> seen; // a table's name and "", or a key's and its text
            bool table(const NameField& name) override
            {
                seen.emplace_back(std::string(name.data(), name.size()), "[table]");
                return true;
            }
            bool key(const NameField& name, std::string_view text) override
            {
                seen.emplace_back(std::string(name.data(), name.size()), text);
                return true;
            }
        } visited, stored;
        const Result<void> walked = gxt::visitFile(dir.add("a.gxt", c.bytes), visited);
        EXPECT_TRUE(walked) << walked.error();
        const ArchiveStore& archive = *loaded->archive;
        for (int t = 1; t <= archive.tableCount(); ++t) {
            stored.table(archive.tableName(t));
            for (int k = 1; k <= archive.keyCount(t); ++k)
                stored.key(archive.keyName(t, k), archive.keyText(t, k));
        }
        EXPECT_EQ(visited.seen, stored.seen);
    }
    EXPECT_GT(largeBytes.size(), std::size_t(1) << 20); // four windows and more
}

TEST(GxtReader, TakesTheStoresCapacity)
{
    const auto tables = gxt::readArchive(hundredTablesBytes());
    ASSERT_EQ(tables.error(), "");
    EXPECT_EQ((*tables)->tableCount(), 100);
    EXPECT_EQ(field((*tables)->tableName(100)), N("T100"));

    const auto many = gxt::readArchive(threeThousandKeysBytes());
    ASSERT_EQ(many.error(), "");
    EXPECT_EQ((*many)->keyCount(1), 3000);
    EXPECT_EQ(field((*many)->keyName(1, 3000)), N("3000"));
}

// The writer makes the units of sixteen and eight characters at a time, the
// reader takes them so, and both finish a text one unit at a time: texts of
// every length up to past three such steps, of every byte but 0, come back,
// through memory and through Load's window.
TEST(GxtRoundTrip, TextsOfEveryLengthComeBack)
{
    Contents contents{{N("MAIN"), {}}};
    for (std::size_t length = 0; length <= 50; ++length) {
        std::string text(length, '\0');
        for (std::size_t i = 0; i < length; ++i)
            text[i] = char(1 + (length * 37 + i * 101) % 255);
        contents[0].keys.push_back({N("K" + std::to_string(length)), text, 0});
    }
    const std::string bytes = gxt::writeArchive(*storeOf(contents));
    Contents back = read(bytes);
    for (Key& key : back[0].keys)
        key.offset = 0;
    EXPECT_EQ(back, contents);
    TempDir dir;
    const Result<gxt::LoadedFile> loaded = gxt::loadFile(dir.add("lengths.gxt", bytes));
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(contentsOf(*loaded->archive), read(bytes));
}

// Any archive that the writer makes reads back as the same archive: names
// over all 256 byte values, texts over 1..255 (a 0 would end the text).
TEST(GxtRoundTrip, RandomArchivesComeBackUnchanged)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Contents contents = randomContents(random, 6, 7, 29);
        auto store = storeOf(contents);
        const std::string file = gxt::writeArchive(*store);

        // Every block starts at a multiple of 4 where the directory says,
        // and nothing follows the last block's texts.
        EXPECT_TRUE(file.size() % 4 == 0 || file.size() % 4 == 2);
        for (std::size_t t = 0; t < contents.size(); ++t) {
            const std::int32_t block = le32At(file, 8 + 12 * t + 8);
            EXPECT_EQ(block % 4, 0);
            EXPECT_EQ(file.substr(std::size_t(block), t == 0 ? 4 : 8), t == 0 ? "TKEY"s : contents[t].name);
        }

        // A load gives each text's offset from its block's data start, a
        // save the absolute one: the same text, counted from another place.
        gxt::setTextOffsets(*store);
        const Contents saved = contentsOf(*store);
        for (std::size_t t = 0; t < saved.size(); ++t)
            for (std::size_t k = 0; k < saved[t].keys.size(); ++k)
                contents[t].keys[k].offset = saved[t].keys[k].offset - saved[t].keys[0].offset;
        EXPECT_EQ(read(file), contents);
    }
}

} // namespace tavrendel
