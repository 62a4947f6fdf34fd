#include "StructureFixture.h"

#include <gtest/gtest.h>

namespace tavrendel {

using namespace structure;

// What only the key table commands have: MAIN, always first, is neither
// renamed nor removed, and no other table takes its name; a table holds the
// keys of the other list. What they share with the key commands is in
// test_list_commands.cpp.
namespace {

const Shown addBox{"New key table name:", "Add key table", ""};
Shown renameBox(const std::string& old)
{
    return {"New key table name:", "Rename key table", old};
}

TEST(KeytableCommands, MainIsNeitherRenamedNorRemovedNorNamedAgain)
{
    const struct {
        const char* what;
        Command command;
        int selected; // entry of Keytables; -1 none
        std::vector<std::string> answers;
        std::vector<Shown> inputs;
        std::vector<Shown> messages;
    } cases[] = {
        {"rename MAIN", Command::rename, 0, {}, {}, {error("Cannot rename MAIN key table")}},
        {"double-click on MAIN", Command::doubleClick, 0, {}, {}, {error("Cannot rename MAIN key table")}},
        {"remove MAIN", Command::remove, 0, {}, {}, {error("Cannot remove MAIN key table")}},
        {"add main", Command::add, 1, {"main"}, {addBox}, {error("MAIN already exists")}},
        {"rename to MAIN", Command::rename, 1, {"Main"}, {renameBox("BBB")}, {error("MAIN already exists")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        setUp(s, {{"BBB", {"B1", "B2"}}, {"CCC", {"C1"}}}, {"M1"});
        if (c.selected >= 0) {
            s.Keytables.userSelect(c.selected);
            s.Keys.userSelect(0);
        }
        expectNoChange(s, s.Keytables, keytableCommands[c.command], c.answers, c.inputs, c.messages);
    }
}

// A rename that leaves the table in its place selects nothing anew: its
// keys, the selected key and its text stay as they were.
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

// The table selected after a removal lists its keys with none selected; the
// text box keeps what it showed.
TEST(KeytableCommands, RemoveListsTheNextTablesKeysAndLeavesTheText)
{
    Session s;
    setUp(s, {{"BBB", {"B1"}}, {"CCC", {"C1", "C2"}}, {"DDD", {"D1"}}}, {"M1", "M2"});
    s.Keytables.userSelect(2);
    s.Keys.userSelect(1);

    removeKeytable_Click(s.editor);

    EXPECT_EQ(s.Keytables.selected, 2);
    EXPECT_EQ(s.Keys.entries, Names{"D1"});
    EXPECT_EQ(s.Keys.selected, -1);
    EXPECT_EQ(s.keyText.value, "CCC/C2");
}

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

} // namespace

} // namespace tavrendel
