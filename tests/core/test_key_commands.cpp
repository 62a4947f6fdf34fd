#include "StructureFixture.h"

#include <gtest/gtest.h>

namespace tavrendel {

using namespace std::string_literals;
using namespace structure;

// What only the key commands have: they act on the keys of the selected
// table, so they need one, and a key's name is told apart within its table
// only. What they share with the key table commands is in
// test_list_commands.cpp.
namespace {

const Shown addBox{"New key name:", "Add key", ""};

// Tables: MAIN (key M1), EMPTY (no keys), TAB (key ABC).
TEST(KeyCommands, NeedATableAndKeysInIt)
{
    constexpr int none = -1, main = 0, empty = 1;
    const struct {
        const char* what;
        Command command;
        int table;
        std::vector<Shown> messages;
    } cases[] = {
        {"add, no table", Command::add, none, {error("No key table selected")}},
        {"rename, no table", Command::rename, none, {error("No key table selected")}},
        {"remove, no table", Command::remove, none, {error("No key table selected")}},
        {"double-click, no table", Command::doubleClick, none, {error("No key table selected")}},
        {"rename, no keys", Command::rename, empty, {error("No keys")}},
        {"remove, no keys", Command::remove, empty, {error("No keys")}},
        {"double-click, no keys", Command::doubleClick, empty, {error("No keys")}},
        {"remove, no key selected in MAIN", Command::remove, main, {error("No key selected")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        setUp(s, {{"EMPTY", {}}, {"TAB", {"ABC"}}}, {"M1"});
        if (c.table != none)
            s.Keytables.userSelect(c.table);
        expectNoChange(s, s.Keys, keyCommands[c.command], {}, {}, c.messages);
    }
}

TEST(KeyCommands, SameNameInAnotherTableIsAccepted)
{
    Session s;
    setUp(s, {{"AAA", {"ABC"}}, {"BBB", {}}});
    s.Keytables.userSelect(2);
    s.dialogs.answers = {"abc"};

    addKey_Click(s.editor);

    EXPECT_TRUE(s.dialogs.messages.empty());
    EXPECT_EQ(keyNames(s.store(), 3), Names{"ABC"});
}

TEST(KeyCommands, RemoveChangesNoOtherTable)
{
    Session s;
    setUp(s, {{"TAB", {"T1", "T2"}}}, {"M1"});
    s.Keytables.userSelect(1);
    s.Keys.userSelect(0);

    removeKey_Click(s.editor);

    EXPECT_EQ(keyNames(s.store(), 2), Names{"T2"});
    EXPECT_EQ(s.Keytables.entries, (Names{"MAIN", "TAB"}));
    EXPECT_EQ(keyTexts(s.store(), 1), Names{"MAIN/M1"});
}

// A removal leaves the record of its key behind the table's count; a key
// added into that slot has its own name, an empty text and no old field.
TEST(KeyCommands, AddIntoTheSlotOfARemovedKeyLeavesNothingOfIt)
{
    Session s;
    setUp(s, {{"TAB", {"abc"}}});
    ArchiveStore& store = s.store();
    store.addKey(2, makeName("GONE"), "old text", 5);
    store.removeKey(2, 2);
    s.Keytables.userSelect(1);
    s.dialogs.answers = {"zz"};

    addKey_Click(s.editor);

    EXPECT_EQ(s.dialogs.inputs, std::vector<Shown>{addBox});
    ASSERT_EQ(store.keyCount(2), 2);
    EXPECT_EQ(s.Keys.entries, (Names{"ZZ", "abc"}));
    EXPECT_EQ(raw(store.keyName(2, 1)), "ZZ\0     "s);
    EXPECT_EQ(store.keyText(2, 1), "");
    EXPECT_EQ(store.keyText(2, 2), "TAB/abc");
}

} // namespace

} // namespace tavrendel
