/*
 * Tests checkArchive, which lists warnings about archive contents that the editor would not make:
 * table or key names out of ascending order, duplicate, longer than 7 characters, lower-case or
 * empty, name fields with bytes after their NUL, texts holding a code-0 character, and text units
 * above 255. Each case either builds an ArchiveStore from a list of tables or reads a fixture
 * archive with gxt::readArchive. The returned vector of warning strings is compared in full, so
 * both the order and the count of warnings matter. A name that cannot be shown as text appears in
 * a warning as # and 16 hex digits.
 */
#include "CliFixtures.h"
#include "cli/ArchiveCheck.h"
#include "gxt/GxtFormat.h"

#include <gtest/gtest.h>

namespace tavrendel {

using namespace std::string_literals;
using cli::checkArchive;
using clifixtures::field;

namespace {

// Tables given as {name field, {key name fields}}; MAIN is always table 1.
struct Table {
    NameField name;
    std::vector<std::pair<NameField, std::string>> keys;
};

// Adds each table and then its keys. addKey is given tableCount(), so every key goes to the table
// just added. No table is made beforehand, so a list that should start with MAIN must list it
// first itself.
std::unique_ptr<ArchiveStore> makeArchive(const std::vector<Table>& tables)
{
    auto store = std::make_unique<ArchiveStore>();
    for (const Table& table : tables) {
        store->addTable(table.name);
        for (const auto& [name, text] : table.keys)
            store->addKey(store->tableCount(), name, text);
    }
    return store;
}

} // namespace

TEST(ArchiveCheck, WarnsAboutWhatTheEditorWouldNotMake)
{
    const NameField main = makeName("MAIN");
    const auto n = [](const char* name) { return makeName(name); };
    const struct {
        const char* what;
        std::vector<Table> tables;
        std::vector<std::string> warnings;
    } cases[] = {
        {"an archive the editor could have made: MAIN stays first before AAA",
         {{main, {{n("A"), ""}, {n("B"), "x"}}}, {n("AAA"), {{n("A"), ""}}}, {n("ZZZ"), {}}},
         {}},
        {"tables out of order",
         {{main, {}}, {n("ZED"), {}}, {n("ABC"), {}}},
         {"table 3 ABC: name out of ascending order (after ZED)"}},
        {"keys out of order",
         {{main, {{n("B"), ""}, {n("A"), ""}}}},
         {"table 1 MAIN, key 2 A: name out of ascending order (after B)"}},
        {"a second table named MAIN", {{main, {}}, {n("MAIN"), {}}}, {"table 2 MAIN: duplicate name, as table 1"}},
        {"duplicate keys by visible name, one with bytes after its NUL",
         {{main, {{n("A"), ""}, {field("A\0XYZ\0\0"s), ""}}}},
         {"table 1 MAIN, key 2 #410058595A000000: duplicate name, as key 1",
          "table 1 MAIN, key 2 #410058595A000000: name field has other bytes than spaces after its NUL"}},
        {"the same key name in two tables is fine", {{main, {{n("A"), ""}}}, {n("X"), {{n("A"), ""}}}}, {}},
        {"a name of 8 characters",
         {{main, {{field("ABCDEFGH"), ""}}}},
         {"table 1 MAIN, key 1 #4142434445464748: name longer than 7 characters"}},
        {"lower-case letters, also accented ones; sharp s has no capital",
         {{main, {{n("Ab"), ""}, {n("B\xE9"), ""}, {n("C\xDF"), ""}}}},
         {"table 1 MAIN, key 1 Ab: name has lower-case letters",
          "table 1 MAIN, key 2 #42E9002020202020: name has lower-case letters"}},
        {"an empty name", {{main, {}}, {n(""), {}}}, {"table 2 #0020202020202020: empty name"}},
        {"a text with a code-0 character",
         {{main, {{n("K"), "ab\0c"s}}}},
         {"table 1 MAIN, key 1 K: text holds a code-0 character at character 3; a save cuts the text there"}},
    };
    // Here checkArchive gets an empty byte string as the file. The test below passes the bytes
    // that were read, and its expected warnings also include units above 255 with their byte
    // offsets.
    for (const auto& c : cases) {
        const auto archive = makeArchive(c.tables);
        EXPECT_EQ(checkArchive(*archive, ""), c.warnings) << c.what;
    }
}

TEST(ArchiveCheck, FindsUnitsAbove255ThroughTheBlocksTheReaderWalked)
{
    const std::string bytes = clifixtures::oddArchive();
    const auto read = gxt::readArchive(bytes);
    ASSERT_TRUE(read.ok()) << read.error();
    // keyText(1, 1) keeps the code 0 and the C after it, while keyText(2, 2) holds just AB. The
    // store holds the texts as the reader produced them, and the byte offsets in the expected
    // warnings are positions in the file bytes passed to checkArchive.
    ASSERT_EQ((*read)->keyText(1, 1), "AB\0C"s);
    ASSERT_EQ((*read)->keyText(2, 2), "AB");

    const std::vector<std::string> expected = {
        "table 1 MAIN, key 1 K: text holds a code-0 character at character 3; a save cuts the text there",
        "table 1 MAIN, key 1 K: text has 2 units above 255, read with loss (first 0x0142 at byte 56)",
        "table 2 XTRA, key 2 B: text has 1 unit above 255, read with loss (first 0x8041 at byte 116)",
    };
    EXPECT_EQ(checkArchive(**read, bytes), expected);
}

} // namespace tavrendel
