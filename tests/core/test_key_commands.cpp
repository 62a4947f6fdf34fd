/*
 * Checks the key commands (add, rename, remove and a double-click on Keys) through a fake Session
 * whose dialogs answer from a queue and record each input box and message shown. Each case builds
 * a fresh Session with setUp, which puts MAIN first and then the given tables. It selects a table
 * and then a key, runs one command, and compares the prompts, the messages, the store and both
 * lists. Store slots are 1-based, so the first table given is slot 2, and key entry i is key slot
 * i + 1.
 */
#include "StructureFixture.h"

#include <gtest/gtest.h>

namespace tavrendel {

using namespace std::string_literals;
using namespace structure;

namespace {

// Shown holds the prompt, the title and the default answer; adding offers an empty default, while
// renaming offers the current name.
const Shown addBox{"New key name:", "Add key", ""};
Shown renameBox(const std::string& current)
{
    return {"New key name:", "Rename key", current};
}

// Tables: MAIN (key M1), EMPTY (no keys), TAB (keys ABC, BBB, abc, ABCDEFGH as
// read from a file), ZZZ (key ABCDEFG). Every way a key command ends without
// a change.
TEST(KeyCommands, RefusalsAndSilentStopsChangeNothing)
{
    // These are Keytables entries in setUp order, with MAIN first; none skips the selection.
    constexpr int none = -1, main = 0, empty = 1, tab = 2, zzz = 3;
    // Names are upper-cased and cut to seven characters before the duplicate test, so abc meets
    // ABC and abcdefgxyz meets ABCDEFG. A rename whose result equals the current name, such as bbb
    // for BBB, ends silently.
    const struct {
        const char* what;
        Command command;
        int table;
        int key;
        std::vector<std::string> answers;
        std::vector<Shown> inputs;
        std::vector<Shown> messages;
    } cases[] = {
        {"add, no table", Command::add, none, none, {}, {}, {error("No key table selected")}},
        {"rename, no table", Command::rename, none, none, {}, {}, {error("No key table selected")}},
        {"remove, no table", Command::remove, none, none, {}, {}, {error("No key table selected")}},
        {"rename, no keys", Command::rename, empty, none, {}, {}, {error("No keys")}},
        {"remove, no keys", Command::remove, empty, none, {}, {}, {error("No keys")}},
        {"double-click, no keys", Command::doubleClick, empty, none, {}, {}, {error("No keys")}},
        {"rename, no key selected", Command::rename, tab, none, {}, {}, {error("No key selected")}},
        {"remove, no key selected", Command::remove, main, none, {}, {}, {error("No key selected")}},
        {"add, cancel", Command::add, tab, 1, {""}, {addBox}, {}},
        {"add abc onto ABC", Command::add, tab, 1, {"abc"}, {addBox}, {error("ABC already exists")}},
        {"add a long name cut onto ABCDEFG",
         Command::add,
         zzz,
         0,
         {"abcdefgxyz"},
         {addBox},
         {error("ABCDEFG already exists")}},
        {"add a name that cannot be stored",
         Command::add,
         tab,
         none,
         {"\u03A9"},
         {addBox},
         {error("Name has characters that cannot be stored: \u03A9")}},
        {"rename, cancel", Command::rename, tab, 1, {""}, {renameBox("BBB")}, {}},
        {"rename, default accepted", Command::rename, tab, 1, {"BBB"}, {renameBox("BBB")}, {}},
        {"rename BBB to bbb", Command::rename, tab, 1, {"bbb"}, {renameBox("BBB")}, {}},
        {"double-click, default accepted", Command::doubleClick, tab, 0, {"ABC"}, {renameBox("ABC")}, {}},
        {"rename onto another key",
         Command::rename,
         tab,
         1,
         {"abc"},
         {renameBox("BBB")},
         {error("ABC already exists")}},
        {"rename abc read from a file onto ABC",
         Command::rename,
         tab,
         2,
         {"abc"},
         {renameBox("abc")},
         {error("ABC already exists")}},
        {"rename to a name that cannot be stored",
         Command::rename,
         tab,
         1,
         {"B\u2020\u2603"},
         {renameBox("BBB")},
         {error("Name has characters that cannot be stored: \u2603")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        // The keys abc and ABCDEFGH go in as read from a file, neither upper-cased nor cut, so
        // renaming abc still meets ABC.
        setUp(s, {{"EMPTY", {}}, {"TAB", {"ABC", "BBB", "abc", "ABCDEFGH"}}, {"ZZZ", {"ABCDEFG"}}}, {"M1"});
        if (c.table != none)
            s.Keytables.userSelect(c.table);
        if (c.key != none)
            s.Keys.userSelect(c.key);
        // expectNoChange feeds the answers, runs the command on Keys, and checks that only the
        // listed boxes and messages appeared and nothing else changed.
        expectNoChange(s, s.Keys, keyCommands[c.command], c.answers, c.inputs, c.messages);
    }
}

// New keys are upper-cased, cut to seven characters and stored in an eight-byte field: the name,
// one NUL, then spaces; the text starts empty.
TEST(KeyCommands, AddStoresTheNameWithAnEmptyText)
{
    const struct {
        std::string answer;
        std::string field;
        std::string entry;
    } cases[] = {
        {"abcdefghij", "ABCDEFG\0"s, "ABCDEFG"},
        {" ", " \0      "s, " "},
        {"\u00E9abcdefgh",
         "\xC9"
         "ABCDEF\0"s,
         "\u00C9ABCDEF"},
        {"abc", "ABC\0    "s, "ABC"}, // beside abc, as the test is exact
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Session s;
        setUp(s, {{"TAB", {"abc"}}});
        ArchiveStore& store = s.store();
        // A key that a removal left behind in the slot the new key takes.
        store.addKey(2, makeName("GONE"), "old text", 5);
        // Only abc is left, and wherever the new key lands, its text must read empty rather than
        // the removed key's old text.
        store.removeKey(2, 2);
        s.Keytables.userSelect(1);
        s.dialogs.answers = {c.answer};

        addKey_Click(s.editor);

        EXPECT_TRUE(s.dialogs.messages.empty());
        EXPECT_EQ(s.dialogs.inputs, std::vector<Shown>{addBox});
        ASSERT_EQ(store.keyCount(2), 2);
        const int slot = c.entry < "abc" ? 1 : 2;
        EXPECT_EQ(raw(store.keyName(2, slot)), c.field);
        EXPECT_EQ(store.keyText(2, slot), "");
        EXPECT_EQ(s.Keys.entries[slot - 1], c.entry);
        EXPECT_EQ(s.Keys.entries, utf8(keyNames(store, 2)));
    }
}

// The duplicate test looks only at the selected table: ABC in AAA (slot 2) does not stop abc going
// into BBB (entry 2, slot 3).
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

// A rename changes only the name: the key keeps its text and offset, moves to its sorted place and
// stays selected, and the text box is untouched.
TEST(KeyCommands, RenameKeepsTextAndOffsetAndStaysSelected)
{
    const struct {
        std::string answer;
        Names keys;
        int selected;
    } cases[] = {
        {"zzz", {"BBB", "CCC", "ZZZ"}, 2},
        {"abcdefgh", {"ABCDEFG", "BBB", "CCC"}, 0}, // cut: the default of a file's 8-character name
        {"bba", {"BBA", "BBB", "CCC"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Session s;
        setUp(s, {{"TAB", {"abcdefgh", "BBB", "CCC"}}});
        s.Keytables.userSelect(1);
        s.Keys.userSelect(0);

        s.dialogs.answers = {c.answer};
        renameKey_Click(s.editor);

        EXPECT_EQ(s.dialogs.inputs, std::vector<Shown>{renameBox("abcdefgh")});
        EXPECT_EQ(s.Keys.entries, c.keys);
        EXPECT_EQ(s.Keys.selected, c.selected);
        // The key is read at its new slot, entry plus one, so its text and offset moved with the
        // name.
        EXPECT_EQ(s.store().keyText(2, c.selected + 1), "TAB/abcdefgh");
        EXPECT_EQ(s.store().keyOffset(2, c.selected + 1), 21);
        EXPECT_EQ(s.keyText.value, "TAB/abcdefgh");
    }
}

// The selection goes to the key that took the removed entry, to the one before when the last was
// removed, or to none; the text box follows it.
TEST(KeyCommands, RemoveSelectsTheNeighbour)
{
    const struct {
        const char* what;
        Names keys;
        int removed;
        Names remaining;
        int selected;
        std::string text;
    } cases[] = {
        {"middle: the one that followed", {"AAA", "BBB", "CCC"}, 1, {"AAA", "CCC"}, 1, "TAB/CCC"},
        {"last: the one before", {"AAA", "BBB", "CCC"}, 2, {"AAA", "BBB"}, 1, "TAB/BBB"},
        {"first", {"AAA", "BBB", "CCC"}, 0, {"BBB", "CCC"}, 0, "TAB/BBB"},
        {"only: none left", {"AAA"}, 0, {}, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        setUp(s, {{"TAB", c.keys}}, {"M1"});
        s.Keytables.userSelect(1);
        s.Keys.userSelect(c.removed);

        removeKey_Click(s.editor);

        EXPECT_TRUE(s.dialogs.messages.empty());
        EXPECT_TRUE(s.dialogs.inputs.empty());
        EXPECT_EQ(s.Keys.entries, c.remaining);
        EXPECT_EQ(keyNames(s.store(), 2), c.remaining);
        EXPECT_EQ(s.store().keyCount(2), int(c.remaining.size()));
        EXPECT_EQ(s.Keys.selected, c.selected);
        EXPECT_EQ(s.keyText.value, c.text);
        // Each remaining key must still hold the text made from its own name, so the texts moved
        // down with the names.
        for (int k = 1; k <= s.store().keyCount(2); ++k)
            EXPECT_EQ(s.store().keyText(2, k), "TAB/" + c.remaining[k - 1]);
        EXPECT_EQ(s.Keytables.entries, (Names{"MAIN", "TAB"}));
        EXPECT_EQ(s.store().keyCount(1), 1);
    }
}

// 3000 keys, K10001 to K13000, fill the table, so the add is refused before any input box appears.
TEST(KeyCommands, FullTableRefusesAnotherKeyUntilOneIsRemoved)
{
    std::vector<std::string> keys;
    for (int k = 1; k <= 3000; ++k)
        keys.push_back("K" + std::to_string(10000 + k));
    Session s;
    setUp(s, {{"TAB", keys}});
    s.Keytables.userSelect(1);
    s.Keys.userSelect(0);
    const Snapshot before = snapshot(s);

    addKey_Click(s.editor);

    EXPECT_TRUE(s.dialogs.inputs.empty());
    EXPECT_EQ(s.dialogs.messages, std::vector<Shown>{error("Cannot add more than 3000 keys to a key table")});
    EXPECT_EQ(snapshot(s), before);

    // Entry 1500 is K11501; after its removal, K11502 moves into entry 1500 and stays selected.
    s.Keys.userSelect(1500);
    removeKey_Click(s.editor);
    EXPECT_EQ(s.store().keyCount(2), 2999);
    EXPECT_EQ(s.Keys.selected, 1500);
    EXPECT_EQ(s.keyText.value, "TAB/K11502");

    // k11501 upper-cases to K11501 and sorts back into entry 1500, refilling the table; the
    // message count stays at the earlier refusal.
    s.dialogs.answers = {"k11501"};
    addKey_Click(s.editor);
    EXPECT_EQ(s.store().keyCount(2), 3000);
    EXPECT_EQ(s.Keys.selected, 1500);
    EXPECT_EQ(s.Keys.entries, utf8(keyNames(s.store(), 2)));
    EXPECT_EQ(s.dialogs.messages.size(), 1u);
}

TEST(KeyCommands, DoubleClickRenamesTheClickedEntry)
{
    Session s;
    setUp(s, {{"TAB", {"AAA", "BBB", "CCC"}}});
    s.Keytables.userSelect(1);
    s.Keys.userSelect(0);
    s.dialogs.answers = {"ddd"};

    // A double-click selects the entry under the pointer first.
    s.Keys.userSelect(1);
    // BBB renamed to DDD moves to entry 2, still selected, and the text box keeps TAB/BBB because
    // a rename leaves the key's text alone.
    s.Keys.doubleClicked();

    EXPECT_EQ(s.dialogs.inputs, std::vector<Shown>{renameBox("BBB")});
    EXPECT_EQ(s.Keys.entries, (Names{"AAA", "CCC", "DDD"}));
    EXPECT_EQ(s.Keys.selected, 2);
    EXPECT_EQ(s.keyText.value, "TAB/BBB");
}

} // namespace

} // namespace tavrendel
