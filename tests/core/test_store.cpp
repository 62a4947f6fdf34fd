#include "archive/ArchiveStore.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

std::string field(const NameField& f)
{
    return std::string(f.data(), f.size());
}

} // namespace

TEST(CString, CutsAtTheFirstNul)
{
    const struct {
        std::string text;
        std::string visible;
    } cases[] = {
        {"MAIN\0   "s, "MAIN"},     {"ABCDEFGH"s, "ABCDEFGH"},
        {std::string(8, '\0'), ""}, {""s, ""},
        {"ABC\0XYZ\0"s, "ABC"},     {"\0ABC"s, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cString(c.text), c.visible) << "for " << c.text.size() << " characters";
}

TEST(NameField, FillRuleAndEditorNames)
{
    EXPECT_EQ(field(fillName("AB")), "AB      ");
    EXPECT_EQ(field(fillName("ABCDEFGHIJ")), "ABCDEFGH");
    EXPECT_EQ(field(fillName("")), "        ");
    // A field as a file holds it keeps every byte, also those after its NUL.
    EXPECT_EQ(field(fillName("ABC\0XYZ\0"s)), "ABC\0XYZ\0"s);
    EXPECT_EQ(cString(fillName("ABC\0XYZ\0"s)), "ABC");
    EXPECT_EQ(field(makeName("MAIN")), "MAIN\0   "s);
    EXPECT_EQ(field(makeName("ABCDEFG")), "ABCDEFG\0"s);
    EXPECT_EQ(field(makeName("")), "\0       "s);
    EXPECT_EQ(cString(makeName("  X")), "  X");
}

TEST(ArchiveStore, FullCapacityWithUnwrittenNamesAsNuls)
{
    ArchiveStore store;
    EXPECT_EQ(store.keytableCount, 0);
    EXPECT_EQ(field(store.keytableNames[100]), std::string(8, '\0'));
    const KeyRecord& last = store.keyRecords(100, 3000);
    EXPECT_EQ(field(last.name), std::string(8, '\0'));
    EXPECT_EQ(last.text, "");
    EXPECT_EQ(last.offset, 0);

    store.setUpEmpty();
    EXPECT_EQ(store.keytableCount, 1);
    EXPECT_EQ(field(store.keytableNames[1]), "MAIN\0   "s);
    EXPECT_EQ(store.keyCounts[1], 0);
}

TEST(ArchiveStore, TablesReachedLateHoldUnwrittenRecords)
{
    ArchiveStore store;
    const ArchiveStore& view = store;
    EXPECT_EQ(field(view.keyRecords(7, 12).name), std::string(8, '\0'));

    store.keyRecords(7, 12).text = "written";
    store.keyRecords(7, 12).offset = 40;
    EXPECT_EQ(view.keyRecords(7, 12).text, "written");
    EXPECT_EQ(view.keyRecords(7, 12).offset, 40);
    // The other records of that table, and those of another table reached
    // only now, are as never written.
    const KeyRecord* const others[] = {&view.keyRecords(7, 11), &store.keyRecords(8, 12), &view.keyRecords(9, 1)};
    for (const KeyRecord* record : others) {
        EXPECT_EQ(field(record->name), std::string(8, '\0'));
        EXPECT_EQ(record->text, "");
        EXPECT_EQ(record->offset, 0);
    }
}
