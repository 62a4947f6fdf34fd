/*
 * Checks the key table commands (add, rename, remove and a double-click on Keytables) through a
 * fake Session that answers input boxes from a queue and records what it shows. MAIN is entry 0
 * and store slot 1; it holds the keys given to setUp and refuses rename and removal, and the given
 * tables follow it. Selecting a table fills Keys with its keys. Each key set up gets the text
 * table/key, which lets a test see that keys stayed with their table.
 */
#include "StructureFixture.h"

#include <gtest/gtest.h>

namespace tavrendel {

using namespace std::string_literals;
using namespace structure;

namespace {

// The add box offers no default; the rename box offers the current name in UTF-8.
const Shown addBox{"New key table name:", "Add key table", ""};
Shown renameBox(const std::string& old)
{
    return {"New key table name:", "Rename key table", old};
}

// Every way a table command ends without a change: with its message, or
// silently. The store, both lists and the text box are as before.
TEST(KeytableCommands, RefusalsAndSilentStopsChangeNothing)
{
    // Names are upper-cased and cut to seven characters before the duplicate test, so main meets
    // MAIN and ABCDEFGH meets ABCDEFG. A rename to the table's own name in any case ends silently.
    const struct {
        const char* what;
        Command command;
        int selected; // entry of Keytables; -1 none
        std::vector<std::string> answers;
        std::vector<Shown> inputs;
        std::vector<Shown> messages;
    } cases[] = {
        {"rename, none selected", Command::rename, -1, {}, {}, {error("No key table selected")}},
        {"remove, none selected", Command::remove, -1, {}, {}, {error("No key table selected")}},
        {"double-click, none selected", Command::doubleClick, -1, {}, {}, {error("No key table selected")}},
        {"rename MAIN", Command::rename, 0, {}, {}, {error("Cannot rename MAIN key table")}},
        {"double-click on MAIN", Command::doubleClick, 0, {}, {}, {error("Cannot rename MAIN key table")}},
        {"remove MAIN", Command::remove, 0, {}, {}, {error("Cannot remove MAIN key table")}},
        {"add, empty answer or cancel", Command::add, 1, {""}, {addBox}, {}},
        {"add main", Command::add, 1, {"main"}, {addBox}, {error("MAIN already exists")}},
        {"add an existing name in lower case", Command::add, -1, {"ccc"}, {addBox}, {error("CCC already exists")}},
        {"add a long name cut onto an existing one",
         Command::add,
         -1,
         {"ABCDEFGH"},
         {addBox},
         {error("ABCDEFG already exists")}},
        {"add a name that cannot be stored",
         Command::add,
         -1,
         {"A\u2603"},
         {addBox},
         {error("Name has characters that cannot be stored: \u2603")}},
        {"rename, cancel", Command::rename, 1, {""}, {renameBox("BBB")}, {}},
        {"rename, default accepted", Command::rename, 1, {"BBB"}, {renameBox("BBB")}, {}},
        {"rename BBB to bbb", Command::rename, 1, {"bbb"}, {renameBox("BBB")}, {}},
        {"double-click, default accepted", Command::doubleClick, 1, {"BBB"}, {renameBox("BBB")}, {}},
        {"rename to another table", Command::rename, 1, {"ccc"}, {renameBox("BBB")}, {error("CCC already exists")}},
        {"rename to MAIN", Command::rename, 1, {"Main"}, {renameBox("BBB")}, {error("MAIN already exists")}},
        {"rename abc read from a file onto ABC",
         Command::rename,
         3,
         {"abc"},
         {renameBox("abc")},
         {error("ABC already exists")}},
        {"rename to a name that cannot be stored",
         Command::rename,
         1,
         {"\u0416"},
         {renameBox("BBB")},
         {error("Name has characters that cannot be stored: \u0416")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        // abc and ABC go in as read from a file, uncut and not upper-cased, so the entries run
        // MAIN, BBB, CCC, abc, ABC, ABCDEFG, and renaming abc (entry 3) meets ABC.
        setUp(s, {{"BBB", {"B1", "B2"}}, {"CCC", {"C1"}}, {"abc", {}}, {"ABC", {}}, {"ABCDEFG", {}}}, {"M1"});
        if (c.selected >= 0) {
            s.Keytables.userSelect(c.selected);
            // A key is selected as well, so expectNoChange also checks that the Keys selection
            // survives the command.
            if (!s.Keys.entries.empty())
                s.Keys.userSelect(0);
        }
        expectNoChange(s, s.Keytables, keytableCommands[c.command], c.answers, c.inputs, c.messages);
    }
}

TEST(KeytableCommands, AddStoresTheNameCutUpperCasedAndWithItsNul)
{
    const struct {
        std::string answer;
        std::string field;
        std::string entry;
    } cases[] = {
        {"abcdefghij", "ABCDEFG\0"s, "ABCDEFG"},
        {"  x", "  X\0    "s, "  X"},
        {"\u00E9abcdefgh",
         "\xC9"
         "ABCDEF\0"s,
         "\u00C9ABCDEF"},
        {"\u00FFber",
         "\x9F"
         "BER\0   "s,
         "\u0178BER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Session s;
        s.dialogs.answers = {c.answer};

        addKeytable_Click(s.editor);

        // This assertion stops the case before slot 2 is read when nothing was added.
        ASSERT_EQ(s.store().tableCount(), 2);
        EXPECT_EQ(raw(s.store().tableName(2)), c.field);
        EXPECT_EQ(s.store().keyCount(2), 0);
        EXPECT_EQ(s.Keytables.entries, (Names{"MAIN", c.entry}));
        EXPECT_EQ(s.dialogs.inputs, std::vector<Shown>{addBox});
        EXPECT_TRUE(s.dialogs.messages.empty());
    }
}

// A file's name is offered as it stands, in UTF-8 and uncut. Accepting that default still stores
// the name upper-cased and cut, unlike BBB, whose default ends silently.
TEST(KeytableCommands, RenameOfNamesReadFromAFile)
{
    const struct {
        std::string name;  // as read from the file
        std::string shown; // default answer of the rename box, accepted
        std::string renamed;
    } cases[] = {
        {"abc", "abc", "ABC"},
        {"ABCDEFGH", "ABCDEFGH", "ABCDEFG"},
        {"\xE9t\xE9", "\u00E9t\u00E9", "\u00C9T\u00C9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        setUp(s, {{c.name, {"K1"}}});
        s.Keytables.userSelect(1);
        s.dialogs.answers = {c.shown};

        renameKeytable_Click(s.editor);

        EXPECT_EQ(s.dialogs.inputs, std::vector<Shown>{renameBox(c.shown)});
        EXPECT_TRUE(s.dialogs.messages.empty());
        EXPECT_EQ(s.Keytables.entries, (Names{"MAIN", c.renamed}));
        EXPECT_EQ(s.Keytables.selected, 1);
        // The stored field, read back through the code page, must equal the list entry.
        EXPECT_EQ(codepage::toUtf8(cString(s.store().tableName(2))), c.renamed);
        // The key text still begins with the file's name, since a rename touches only the table's
        // name, not its keys.
        EXPECT_EQ(keyTexts(s.store(), 2), Names{c.name + "/K1"});
    }
}

// BBB becomes CCC in place at entry 1 with no run of Keytables' click counted. Keys therefore
// keeps B1 and B2 with B2 selected, and the text box still reads BBB/B2.
TEST(KeytableCommands, RenameInPlaceKeepsSelectionKeysAndText)
{
    Session s;
    setUp(s, {{"BBB", {"B1", "B2"}}, {"DDD", {}}});
    s.Keytables.userSelect(1);
    s.Keys.userSelect(1);
    ClickCounter clicks(s.Keytables);
    s.dialogs.answers = {"ccc"};

    renameKeytable_Click(s.editor);

    EXPECT_EQ(s.Keytables.entries, (Names{"MAIN", "CCC", "DDD"}));
    EXPECT_EQ(clicks.runs, 0);
    EXPECT_EQ(s.Keytables.selected, 1);
    EXPECT_EQ(s.Keys.entries, (Names{"B1", "B2"}));
    EXPECT_EQ(s.Keys.selected, 1);
    EXPECT_EQ(s.keyText.value, "BBB/B2");
    EXPECT_EQ(keyTexts(s.store(), 2), (Names{"BBB/B1", "BBB/B2"}));
}

// The selection goes to the table that moved into the removed entry, or to the one before when the
// last was removed, which for a lone table is MAIN. Keys then lists that table's keys with none
// selected, and the text box keeps its old value.
TEST(KeytableCommands, RemoveSelectsTheNeighbour)
{
    const struct {
        const char* what;
        std::vector<Table> tables;
        int removed;
        Names remaining;
        int selected;
        Names keys;
    } cases[] = {
        {"middle: the one that followed",
         {{"BBB", {"B1"}}, {"CCC", {"C1", "C2"}}, {"DDD", {"D1"}}},
         2,
         {"MAIN", "BBB", "DDD"},
         2,
         {"D1"}},
        {"last: the one before", {{"BBB", {"B1"}}, {"CCC", {"C1", "C2"}}}, 2, {"MAIN", "BBB"}, 1, {"B1"}},
        {"only: MAIN", {{"BBB", {"B1"}}}, 1, {"MAIN"}, 0, {"M1", "M2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        setUp(s, c.tables, {"M1", "M2"});
        s.Keytables.userSelect(c.removed);
        s.Keys.userSelect(0);
        const std::string text = s.keyText.value;

        removeKeytable_Click(s.editor);

        EXPECT_TRUE(s.dialogs.messages.empty());
        EXPECT_TRUE(s.dialogs.inputs.empty());
        EXPECT_EQ(s.Keytables.entries, c.remaining);
        EXPECT_EQ(tableNames(s.store()), c.remaining);
        EXPECT_EQ(s.Keytables.selected, c.selected);
        EXPECT_EQ(s.Keys.entries, c.keys);
        EXPECT_EQ(s.Keys.selected, -1);
        EXPECT_EQ(s.keyText.value, text);
        // The tables that moved down kept their keys.
        for (int t = 1; t <= s.store().tableCount(); ++t) {
            for (const std::string& keyText : keyTexts(s.store(), t))
                EXPECT_EQ(keyText.substr(0, keyText.find('/')), c.remaining[t - 1]);
        }
    }
}

// The new CCC takes slot 2, which held BBB's two keys, and must show none of them.
TEST(KeytableCommands, TableAddedAfterARemovalShowsNoKeys)
{
    Session s;
    setUp(s, {{"BBB", {"B1", "B2"}}});
    s.Keytables.userSelect(1);
    removeKeytable_Click(s.editor);
    s.dialogs.answers = {"ccc"};
    addKeytable_Click(s.editor);
    s.Keytables.userSelect(1);

    EXPECT_EQ(s.Keytables.entries, (Names{"MAIN", "CCC"}));
    EXPECT_EQ(s.store().keyCount(2), 0);
    EXPECT_TRUE(s.Keys.entries.empty());
}

// T1002 to T1100 plus MAIN make 100 tables; entry 50 is T1051 and entry 99 is T1100.
TEST(KeytableCommands, HundredTablesRefuseAnotherAndRemoveAsUsual)
{
    std::vector<Table> tables;
    for (int i = 2; i <= 100; ++i)
        tables.push_back({"T" + std::to_string(1000 + i), {"K"}});
    Session s;
    setUp(s, tables);
    s.Keytables.userSelect(50);
    const Snapshot before = snapshot(s);

    // A full list refuses before asking for a name.
    addKeytable_Click(s.editor);

    EXPECT_TRUE(s.dialogs.inputs.empty());
    EXPECT_EQ(s.dialogs.messages, std::vector<Shown>{error("Cannot add more than 100 key tables")});
    EXPECT_EQ(snapshot(s), before);

    // After T1051 is removed, T1052 moves into entry 50 and stays selected.
    removeKeytable_Click(s.editor);
    EXPECT_EQ(s.store().tableCount(), 99);
    EXPECT_EQ(s.Keytables.selected, 50);
    EXPECT_EQ(s.Keytables.entries[50], "T1052");

    // With 99 entries, 98 is the last (T1100); removing it selects T1099 at entry 97.
    s.Keytables.userSelect(98);
    removeKeytable_Click(s.editor);
    EXPECT_EQ(s.Keytables.selected, 97);
    EXPECT_EQ(s.Keytables.entries.back(), "T1099");

    // t1051 upper-cases to T1051 and sorts back into entry 50, where it ends selected.
    s.dialogs.answers = {"t1051"};
    addKeytable_Click(s.editor);
    EXPECT_EQ(s.Keytables.entries[50], "T1051");
    EXPECT_EQ(s.Keytables.selected, 50);
    EXPECT_EQ(s.Keytables.entries, utf8(tableNames(s.store())));
}

} // namespace

} // namespace tavrendel
