/*
 * Checks that names are ordered by plain byte value. Also checks that adding or renaming a table
 * or key through the editor's handlers moves the new entry one slot at a time toward its sorted
 * place, in the list control and in the archive store alike. Each case builds a Session with
 * setUp, makes a selection, scripts the answer to the name prompt, runs a click handler and
 * compares entries, selections and store contents. ClickCounter tallies how often a list's
 * selection handling ran, in all and while the list was hidden; each one-slot move is expected to
 * run once while hidden.
 */
#include "StructureFixture.h"

#include "archive/Placement.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace tavrendel {

using namespace std::string_literals;
using namespace structure;

namespace {

// The pairs fix the order: a name's start sorts before the longer name, and otherwise bytes
// compare as unsigned code-page values, so 0x80 and 0xC9 come after every ASCII letter.
TEST(NameOrder, OrdinalByCharacterCode)
{
    const struct {
        std::string less;
        std::string greater;
    } cases[] = {
        {"AB", "ABC"},                                   // the start of a name sorts first
        {"A1", "AB"},                                    // digits before letters
        {"AZ", "A_"},                                    // 'Z' is 90, '_' is 95
        {"ZZZ", "abc"},                                  // no case folding
        {"_", "abc"},   {" Z", "A"},                     // spaces are not trimmed
        {"", "A"},      {"MAIN", "ZZZ"}, {"Z", "\xC9"s}, // code page order: É (0xC9) after ASCII
        {"z", "\x80"s},                                  // € (0x80) after 'z'
    };
    // Each pair is checked both ways, so the comparison must be strict and never call both orders
    // less.
    for (const auto& c : cases) {
        EXPECT_TRUE(placement::nameLess(field(c.less), field(c.greater))) << c.less << " < " << c.greater;
        EXPECT_FALSE(placement::nameLess(field(c.greater), field(c.less))) << c.greater << " < " << c.less;
    }
    // Strict: equal visible names are not less, whatever follows the NUL.
    EXPECT_FALSE(placement::nameLess(field("ABC\0XYZ\0"s), field("ABC")));
    // Only the bytes before the first NUL count, as with the names the lists show.
    EXPECT_FALSE(placement::nameLess(field("ABC"), field("ABC\0XYZ\0"s)));
}

// Adding a table through the command, which ends with reSortKeytables.
TEST(TablePlacement, AddedTableMovesToItsPlace)
{
    // A selectedBefore of -1 leaves the table list unselected; steps counts one-slot moves, e.g.
    // AAA appended after BBB and CCC at index 3 moves twice, to index 1.
    const struct {
        const char* what;
        std::vector<Table> tables;
        int selectedBefore;
        std::string added;
        Names expected;
        int selectedAfter;
        int steps;
    } cases[] = {
        {"before all others", {{"BBB", {}}, {"CCC", {}}}, -1, "AAA", {"MAIN", "AAA", "BBB", "CCC"}, 1, 2},
        {"after the last", {{"BBB", {}}, {"CCC", {}}}, 1, "ZZZ", {"MAIN", "BBB", "CCC", "ZZZ"}, 3, 0},
        {"onto the selected", {{"BBB", {}}, {"DDD", {"K"}}}, 2, "CCC", {"MAIN", "BBB", "CCC", "DDD"}, 2, 1},
        {"only MAIN, sorts before it", {}, -1, "AAA", {"MAIN", "AAA"}, 1, 0},
        {"unsorted tables move locally",
         {{"CCC", {}}, {"AAA", {}}, {"EEE", {}}},
         -1,
         "BBB",
         {"MAIN", "CCC", "AAA", "BBB", "EEE"},
         3,
         1},
        {"never passes MAIN", {{"BBB", {}}}, -1, "A", {"MAIN", "A", "BBB"}, 1, 1},
    };
    // A move stops at the first neighbour that is not greater, so with CCC, AAA, EEE the added BBB
    // passes only EEE, and index 0, MAIN, is never passed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        setUp(s, c.tables, {"MK1", "MK2"});
        if (c.selectedBefore >= 0)
            s.Keytables.userSelect(c.selectedBefore);
        // Selecting a key, when there is one, sets up a key text that adding a table must leave
        // alone.
        if (!s.Keys.entries.empty())
            s.Keys.userSelect(0);
        const Snapshot before = snapshot(s);
        ClickCounter tableClicks(s.Keytables);
        ClickCounter keyClicks(s.Keys);
        s.dialogs.answers = {c.added};

        addKeytable_Click(s.editor);

        EXPECT_EQ(s.Keytables.entries, c.expected);
        EXPECT_EQ(tableNames(s.store()), c.expected);
        // A table that stays last is selected once, after the placement.
        EXPECT_EQ(tableClicks.runs, std::max(c.steps, 1));
        // Only move steps run while the list is hidden, so a table that stays last has one run and
        // none of it hidden.
        EXPECT_EQ(tableClicks.runsWhileHidden, c.steps);
        EXPECT_EQ(keyClicks.runs, 0);
        EXPECT_TRUE(s.Keytables.visible);
        EXPECT_EQ(s.Keytables.selected, c.selectedAfter);
        EXPECT_TRUE(s.Keys.entries.empty()); // the new table has no keys
        EXPECT_EQ(s.Keys.selected, -1);
        EXPECT_EQ(s.keyText.value, before.keyText);
        EXPECT_TRUE(s.dialogs.messages.empty());
    }
}

// Renaming BBB to "eee" stores EEE, which moves past CCC and DDD to the last slot with its two
// keys, while each table passed moves up one slot.
TEST(TablePlacement, MovedTableTakesItsKeysAlong)
{
    Session s;
    // This name field holds bytes after its NUL; the list shows DDD, but the store must keep all
    // eight bytes when the table moves.
    setUp(s, {{"BBB", {"B1", "B2"}}, {"CCC", {"C1"}}, {"DDD\0XYZW"s, {"D1", "D2", "D3"}}});
    ArchiveStore& store = s.store();
    s.Keytables.userSelect(1);
    s.Keys.userSelect(1);
    EXPECT_EQ(s.keyText.value, "BBB/B2");
    s.dialogs.answers = {"eee"};

    renameKeytable_Click(s.editor);

    EXPECT_EQ(s.dialogs.inputs,
              (std::vector<ScriptedDialogs::Shown>{{"New key table name:", "Rename key table", "BBB"}}));
    EXPECT_EQ(s.Keytables.entries, (Names{"MAIN", "CCC", "DDD", "EEE"}));
    EXPECT_EQ(s.Keytables.selected, 3);
    EXPECT_EQ(s.Keys.entries, (Names{"B1", "B2"}));
    EXPECT_EQ(s.Keys.selected, -1);
    EXPECT_EQ(s.keyText.value, "BBB/B2"); // a table step leaves the text box alone

    // The renamed field is written as the name, a NUL and spaces filling the eight bytes.
    EXPECT_EQ(raw(store.tableName(4)), "EEE\0    "s);
    EXPECT_EQ(store.keyCount(4), 2);
    EXPECT_EQ(keyTexts(store, 4), (Names{"BBB/B1", "BBB/B2"}));
    // The offset travels with the key: it is the value it had as table 2, key 2, just as DDD's
    // third key below keeps that of table 4, key 3.
    EXPECT_EQ(store.keyOffset(4, 2), 22);

    // The tables passed moved one slot each, whole fields and keys with them.
    EXPECT_EQ(store.keyCount(2), 1);
    EXPECT_EQ(keyTexts(store, 2), (Names{"CCC/C1"}));
    EXPECT_EQ(raw(store.tableName(3)), "DDD\0XYZW"s);
    EXPECT_EQ(keyTexts(store, 3), (Names{"DDD\0XYZW/D1"s, "DDD\0XYZW/D2"s, "DDD\0XYZW/D3"s}));
    EXPECT_EQ(store.keyOffset(3, 3), 43); // was table 4, key 3
}

TEST(TablePlacement, HundredthTableStaysInTheLastSlotOrMovesToTheFirst)
{
    std::vector<Table> tables;
    // T1002 to T1099 make 98 tables after MAIN, all sorting between A and Z, so the added one is
    // the hundredth.
    for (int i = 2; i <= 99; ++i)
        tables.push_back({"T" + std::to_string(1000 + i), {}});
    for (const auto& [added, slot] : {std::pair{"Z"s, 100}, std::pair{"A"s, 2}}) {
        Session s;
        setUp(s, tables);
        s.Keytables.userSelect(5);
        ClickCounter clicks(s.Keytables);
        s.dialogs.answers = {added};

        addKeytable_Click(s.editor);

        EXPECT_EQ(s.store().tableCount(), 100);
        EXPECT_EQ(cString(s.store().tableName(slot)), added);
        EXPECT_EQ(s.Keytables.entries[slot - 1], added);
        // Adding A makes 98 moves and 98 runs; Z makes no move yet is selected once.
        EXPECT_EQ(clicks.runs, std::max(100 - slot, 1));
        EXPECT_EQ(s.Keytables.selected, slot - 1);
        // The store's code-page names, turned into UTF-8, must match the list.
        EXPECT_EQ(s.Keytables.entries, utf8(tableNames(s.store())));
    }
}

TEST(KeyPlacement, AddedOrRenamedKeyMovesToItsPlace)
{
    // A renamed key can move either way, e.g. AAA renamed DDD moves down two slots, while an added
    // key is appended and only moves up; answers are upper-cased first, so zzz becomes ZZZ, which
    // sorts before _ and abc.
    const struct {
        const char* what;
        std::vector<std::string> keys;
        int selectedBefore;
        bool rename; // rename the selected key, else add a key
        std::string answer;
        Names expected;
        int selectedAfter;
        int steps;
    } cases[] = {
        {"add before all", {"BBB", "CCC"}, 1, false, "AAA", {"AAA", "BBB", "CCC"}, 0, 2},
        {"add after all", {"BBB", "CCC"}, 0, false, "ZZZ", {"BBB", "CCC", "ZZZ"}, 2, 0},
        {"add to an empty table", {}, -1, false, "KEY", {"KEY"}, 0, 0},
        {"rename moves down", {"AAA", "BBB", "CCC"}, 0, true, "DDD", {"BBB", "CCC", "DDD"}, 2, 2},
        {"rename moves up", {"AAA", "BBB", "CCC"}, 2, true, "A", {"A", "AAA", "BBB"}, 0, 2},
        {"rename in place", {"AAA", "BBB", "CCC"}, 1, true, "BBC", {"AAA", "BBC", "CCC"}, 1, 0},
        {"file order kept locally", {"CCC", "AAA", "EEE"}, 0, false, "BBB", {"CCC", "AAA", "BBB", "EEE"}, 2, 1},
        {"lower case from a file", {"abc"}, -1, false, "_", {"_", "abc"}, 0, 1},
        {"ZZZ before _ before abc", {"_", "abc"}, -1, false, "zzz", {"ZZZ", "_", "abc"}, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        // TAB becomes the store's second table, after MAIN, which the fixed t below relies on.
        setUp(s, {{"TAB", c.keys}});
        s.Keytables.userSelect(1);
        if (c.selectedBefore >= 0)
            s.Keys.userSelect(c.selectedBefore);
        const Snapshot before = snapshot(s);
        ClickCounter tableClicks(s.Keytables);
        ClickCounter keyClicks(s.Keys);
        s.dialogs.answers = {c.answer};

        if (c.rename)
            renameKey_Click(s.editor);
        else
            addKey_Click(s.editor);

        EXPECT_EQ(s.Keys.entries, c.expected);
        EXPECT_EQ(keyNames(s.store(), 2), c.expected);
        // An added key that stays last is selected once, after the placement.
        EXPECT_EQ(keyClicks.runs, c.rename ? c.steps : std::max(c.steps, 1));
        EXPECT_EQ(keyClicks.runsWhileHidden, c.steps);
        EXPECT_EQ(tableClicks.runs, 0);
        EXPECT_TRUE(s.Keys.visible);
        EXPECT_EQ(s.Keytables.selected, 1);
        const int t = 2;
        // A renamed key that stays put keeps the old selection and text box; otherwise the key at
        // selectedAfter is selected and its stored text shown.
        if (c.steps > 0 || !c.rename) {
            // The moved or added key is selected and its stored text shown.
            EXPECT_EQ(s.Keys.selected, c.selectedAfter);
            EXPECT_EQ(s.keyText.value, s.store().keyText(t, c.selectedAfter + 1));
        } else {
            EXPECT_EQ(s.Keys.selected, before.keySelected);
            EXPECT_EQ(s.keyText.value, before.keyText);
        }
        // Every key kept its own text.
        for (int k = 1; k <= s.store().keyCount(t); ++k) {
            const std::string name = cString(s.store().keyName(t, k));
            // The new or renamed key is skipped under the typed name or its upper-cased form;
            // every other key must still hold TAB/ and its own name.
            if (name == c.answer || name == codepage::upperCase(c.answer))
                continue;
            EXPECT_EQ(s.store().keyText(t, k), "TAB/" + name);
        }
    }
}

TEST(KeyPlacement, AddedKeyAtCapacityStaysInTheLastSlot)
{
    std::vector<std::string> keys;
    // K10001 to K12999 fill 2999 slots, so the added Z is key 3000 and, sorting after them all,
    // must not move.
    for (int k = 1; k <= 2999; ++k)
        keys.push_back("K" + std::to_string(10000 + k));
    Session s;
    // Slot 3001 of table 2 does not exist; with the records laid out one
    // table after another, reading it would find the first key of the next
    // table, which sorts first.
    setUp(s, {{"TAB", keys}, {"TAC", {"A"}}});
    s.Keytables.userSelect(1);
    s.Keys.userSelect(7);
    ClickCounter clicks(s.Keys);
    s.dialogs.answers = {"Z"};

    addKey_Click(s.editor);

    EXPECT_EQ(s.store().keyCount(2), 3000);
    EXPECT_EQ(cString(s.store().keyName(2, 3000)), "Z");
    EXPECT_EQ(s.Keys.entries.back(), "Z");
    EXPECT_EQ(clicks.runs, 1);
    EXPECT_EQ(s.Keys.selected, 2999);
    // The next table's first key, which sorts before Z, stays where it was.
    EXPECT_EQ(cString(s.store().keyName(3, 1)), "A");
}

// Renames that keep their places still hide and show each list once.
TEST(Placement, HidesTheListAndShowsItAgainAlsoWhenNothingMoves)
{
    Session s;
    setUp(s, {{"BBB", {"K1"}}});
    s.Keytables.userSelect(1);
    // Counted after setUp and the table selection, so only the renames' hides are measured.
    const int tablesHidden = s.Keytables.hideCount;
    const int keysHidden = s.Keys.hideCount;

    // Renamed to names that keep their places.
    s.dialogs.answers = {"BBC"};
    renameKeytable_Click(s.editor);
    s.Keys.userSelect(0);
    s.dialogs.answers = {"K2"};
    renameKey_Click(s.editor);
    ASSERT_EQ(s.Keytables.entries[1], "BBC");
    ASSERT_EQ(s.Keys.entries[0], "K2");

    EXPECT_EQ(s.Keytables.hideCount, tablesHidden + 1);
    EXPECT_EQ(s.Keytables.showCount, s.Keytables.hideCount);
    EXPECT_EQ(s.Keys.hideCount, keysHidden + 1);
    EXPECT_EQ(s.Keys.showCount, s.Keys.hideCount);
    EXPECT_TRUE(s.Keytables.visible);
    EXPECT_TRUE(s.Keys.visible);
}

} // namespace

} // namespace tavrendel
