#include "StructureFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace tavrendel {

using namespace std::string_literals;
using namespace structure;

// What the key table commands and the key commands share, run for both
// lists: the prompts, the refusals, the names they store, where a changed
// entry goes and what ends selected, and the limit of each list. What only
// one of them has (MAIN, a table to hold the keys) is in that one's own
// tests.
namespace {

// The key tables: each test's entries follow MAIN, which holds M1.
struct Keytables {
    static inline const ListCommands commands = keytableCommands;
    static inline const std::string noun = "key table";
    static constexpr int limit = ArchiveStore::maxTables;
    static inline const std::string full = "Cannot add more than 100 key tables";
    static inline const Names fixed{"MAIN"};

    static FakeListBox& list(Session& s) { return s.Keytables; }
    // Tables of the names given, each with the keys K1 and K2.
    static void setUp(Session& s, const Names& names)
    {
        std::vector<Table> tables;
        for (const std::string& name : names)
            tables.push_back({name, {"K1", "K2"}});
        structure::setUp(s, tables, {"M1"});
    }
    // Selects the entry, and the first key of its table as a user would.
    static void select(Session& s, int entry)
    {
        s.Keytables.userSelect(entry);
        if (entry >= 0 && !s.Keys.entries.empty())
            s.Keys.userSelect(0);
    }
    static Names stored(Session& s) { return tableNames(s.store()); }
    static NameField storedField(Session& s, int slot) { return s.store().tableName(slot); }
    // What the entry in the slot holds, which a rename keeps.
    static Names held(Session& s, int slot) { return keyTexts(s.store(), slot); }
    static bool holdsNothing(Session& s, int slot) { return s.store().keyCount(slot) == 0; }
    // What shows the selected entry: the keys of the selected table.
    static Names showing(Session& s) { return s.Keys.entries; }
    static Names showingOf(Session& s, int slot) { return slot == 0 ? Names{} : utf8(keyNames(s.store(), slot)); }
};

// The keys of the table TAB, selected, beside MAIN with its key M1.
struct Keys {
    static inline const ListCommands commands = keyCommands;
    static inline const std::string noun = "key";
    static constexpr int limit = ArchiveStore::maxKeys;
    static inline const std::string full = "Cannot add more than 3000 keys to a key table";
    static inline const Names fixed{};

    static FakeListBox& list(Session& s) { return s.Keys; }
    // Keys of the names given, each with the text TAB/name.
    static void setUp(Session& s, const Names& names)
    {
        structure::setUp(s, {{"TAB", names}}, {"M1"});
        s.Keytables.userSelect(1);
    }
    static void select(Session& s, int entry) { s.Keys.userSelect(entry); }
    static Names stored(Session& s) { return keyNames(s.store(), 2); }
    static NameField storedField(Session& s, int slot) { return s.store().keyName(2, slot); }
    static Names held(Session& s, int slot)
    {
        return {std::string(s.store().keyText(2, slot)), std::to_string(s.store().keyOffset(2, slot))};
    }
    static bool holdsNothing(Session& s, int slot) { return s.store().keyText(2, slot).empty(); }
    // What shows the selected entry: the text box.
    static Names showing(Session& s) { return {s.keyText.value}; }
    static Names showingOf(Session& s, int slot)
    {
        return {slot == 0 ? "" : codepage::toUtf8(std::string(s.store().keyText(2, slot)))};
    }
};

template<typename List>
class ListCommandsTest : public ::testing::Test {
protected:
    // The list's entries: the fixed ones, then those given.
    static Names entries(const Names& names)
    {
        Names all = List::fixed;
        all.insert(all.end(), names.begin(), names.end());
        return all;
    }
    // The entry of the test's name i (-1: none).
    static int entry(int i) { return i < 0 ? -1 : int(List::fixed.size()) + i; }

    static Shown addBox() { return {"New " + List::noun + " name:", "Add " + List::noun, ""}; }
    static Shown renameBox(const std::string& current)
    {
        return {"New " + List::noun + " name:", "Rename " + List::noun, current};
    }

    // The list, its store and what shows its selection agree.
    void expectInStep()
    {
        EXPECT_EQ(list().entries, utf8(List::stored(s)));
        EXPECT_EQ(List::showing(s), List::showingOf(s, list().selected + 1));
    }

    FakeListBox& list() { return List::list(s); }

    Session s;
};

using Lists = ::testing::Types<Keytables, Keys>;
struct ListName {
    template<typename List>
    static std::string GetName(int)
    {
        return std::is_same_v<List, Keytables> ? "Keytables" : "Keys";
    }
};
TYPED_TEST_SUITE(ListCommandsTest, Lists, ListName);

// Every way a command ends without a change, with its message or silently:
// the store, both lists, the text box and the list's clicks are as before.
// The entries are BBB, CCC, abc and ABC (both as read from a file) and
// ABCDEFG.
TYPED_TEST(ListCommandsTest, RefusalsAndSilentStopsChangeNothing)
{
    using List = TypeParam;
    const std::string noneSelected = "No " + List::noun + " selected";
    const auto renameBox = [](const std::string& current) { return TestFixture::renameBox(current); };
    const Shown addBox = TestFixture::addBox();
    const struct {
        const char* what;
        Command command;
        int selected; // of the names set up; -1 none
        std::vector<std::string> answers;
        std::vector<Shown> inputs;
        std::vector<Shown> messages;
    } cases[] = {
        {"rename, none selected", Command::rename, -1, {}, {}, {error(noneSelected)}},
        {"remove, none selected", Command::remove, -1, {}, {}, {error(noneSelected)}},
        {"double-click, none selected", Command::doubleClick, -1, {}, {}, {error(noneSelected)}},
        {"add, empty answer or cancel", Command::add, 0, {""}, {addBox}, {}},
        {"add an existing name in lower case", Command::add, -1, {"ccc"}, {addBox}, {error("CCC already exists")}},
        {"add a long name cut onto an existing one",
         Command::add,
         0,
         {"abcdefgxyz"},
         {addBox},
         {error("ABCDEFG already exists")}},
        {"add a name that cannot be stored",
         Command::add,
         -1,
         {"A\u2603"},
         {addBox},
         {error("Name has characters that cannot be stored: \u2603")}},
        {"rename, cancel", Command::rename, 0, {""}, {renameBox("BBB")}, {}},
        {"rename, default accepted", Command::rename, 0, {"BBB"}, {renameBox("BBB")}, {}},
        {"rename BBB to bbb", Command::rename, 0, {"bbb"}, {renameBox("BBB")}, {}},
        {"double-click, default accepted", Command::doubleClick, 0, {"BBB"}, {renameBox("BBB")}, {}},
        {"rename onto another entry", Command::rename, 0, {"ccc"}, {renameBox("BBB")}, {error("CCC already exists")}},
        {"rename abc read from a file onto ABC",
         Command::rename,
         2,
         {"abc"},
         {renameBox("abc")},
         {error("ABC already exists")}},
        {"rename to a name that cannot be stored",
         Command::rename,
         0,
         {"B\u2020\u0416"},
         {renameBox("BBB")},
         {error("Name has characters that cannot be stored: \u0416")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        List::setUp(s, {"BBB", "CCC", "abc", "ABC", "ABCDEFG"});
        if (c.selected >= 0)
            List::select(s, this->entry(c.selected));
        expectNoChange(s, List::list(s), List::commands[c.command], c.answers, c.inputs, c.messages);
    }
}

// The answer is cut to seven characters and upper-cased in the code page,
// and stored with its NUL; the new entry goes to its sorted place, empty,
// and ends selected. The test for a name there already is exact: ABC is
// added beside abc read from a file.
TYPED_TEST(ListCommandsTest, AddStoresTheNameCutUpperCasedAndWithItsNul)
{
    using List = TypeParam;
    const struct {
        std::string answer;
        std::string field;
        std::string entry;
    } cases[] = {
        {"abcdefghij", "ABCDEFG\0"s, "ABCDEFG"},
        {"  x", "  X\0    "s, "  X"},
        {" ", " \0      "s, " "},
        {"\u00E9abcdefgh", "\xC9"s + "ABCDEF\0"s, "\u00C9ABCDEF"},
        {"\u00FFber", "\x9F"s + "BER\0   "s, "\u0178BER"},
        {"abc", "ABC\0    "s, "ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Session s;
        List::setUp(s, {"abc"});
        s.dialogs.answers = {c.answer};

        List::commands.add(s.editor);

        EXPECT_EQ(s.dialogs.inputs, std::vector<Shown>{this->addBox()});
        EXPECT_TRUE(s.dialogs.messages.empty());
        FakeListBox& list = List::list(s);
        ASSERT_EQ(list.count(), int(List::fixed.size()) + 2);
        const int slot = list.selected + 1;
        ASSERT_GT(slot, 0);
        EXPECT_EQ(list.entries[std::size_t(slot - 1)], c.entry);
        EXPECT_EQ(raw(List::storedField(s, slot)), c.field);
        EXPECT_TRUE(List::holdsNothing(s, slot));
        EXPECT_EQ(list.entries, utf8(List::stored(s)));
        EXPECT_EQ(List::showing(s), List::showingOf(s, slot));
    }
}

// A renamed entry keeps what it holds, moves to its sorted place and stays
// selected there; a name of eight characters read from a file is offered
// whole and cut when accepted.
TYPED_TEST(ListCommandsTest, RenameKeepsWhatTheEntryHoldsAndMovesItToItsPlace)
{
    using List = TypeParam;
    const struct {
        Names names;
        std::string answer;
        Names renamed;
        int selected;
    } cases[] = {
        {{"abcdefgh", "BBB", "CCC"}, "zzz", {"BBB", "CCC", "ZZZ"}, 2},
        {{"abcdefgh", "BBB", "CCC"}, "abcdefgh", {"ABCDEFG", "BBB", "CCC"}, 0},
        {{"abcdefgh", "BBB", "CCC"}, "bba", {"BBA", "BBB", "CCC"}, 0},
        {{"abc", "BBB"}, "abc", {"ABC", "BBB"}, 0},
        {{"\xE9t\xE9"}, "\u00E9t\u00E9", {"\u00C9T\u00C9"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Session s;
        List::setUp(s, c.names);
        List::select(s, this->entry(0));
        const Names held = List::held(s, this->entry(0) + 1);
        const Names shown = List::showing(s);
        s.dialogs.answers = {c.answer};

        List::commands.rename(s.editor);

        EXPECT_EQ(s.dialogs.inputs, std::vector<Shown>{this->renameBox(codepage::toUtf8(c.names[0]))});
        EXPECT_TRUE(s.dialogs.messages.empty());
        FakeListBox& list = List::list(s);
        EXPECT_EQ(list.entries, this->entries(c.renamed));
        EXPECT_EQ(list.selected, this->entry(c.selected));
        EXPECT_EQ(List::held(s, this->entry(c.selected) + 1), held);
        EXPECT_EQ(List::showing(s), shown);
        EXPECT_EQ(list.entries, utf8(List::stored(s)));
    }
}

// A double-click selects the entry under the pointer, then renames it.
TYPED_TEST(ListCommandsTest, DoubleClickRenamesTheClickedEntry)
{
    using List = TypeParam;
    List::setUp(this->s, {"AAA", "BBB", "CCC"});
    List::select(this->s, this->entry(0));
    this->s.dialogs.answers = {"ddd"};

    List::select(this->s, this->entry(1));
    this->list().doubleClicked();

    EXPECT_EQ(this->s.dialogs.inputs, std::vector<Shown>{this->renameBox("BBB")});
    EXPECT_EQ(this->list().entries, this->entries({"AAA", "CCC", "DDD"}));
    EXPECT_EQ(this->list().selected, this->entry(2));
    this->expectInStep();
}

// A removed entry leaves the one after it selected, or the one before it
// when it was the last; the others keep what they hold. The one before the
// key tables' first is MAIN; before the first key, none.
TYPED_TEST(ListCommandsTest, RemoveSelectsTheNeighbour)
{
    using List = TypeParam;
    const struct {
        const char* what;
        Names names;
        int removed;
        Names remaining;
    } cases[] = {
        {"middle: the one that followed", {"AAA", "BBB", "CCC"}, 1, {"AAA", "CCC"}},
        {"last: the one before", {"AAA", "BBB", "CCC"}, 2, {"AAA", "BBB"}},
        {"first", {"AAA", "BBB", "CCC"}, 0, {"BBB", "CCC"}},
        {"the only one", {"AAA"}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        List::setUp(s, c.names);
        std::vector<Names> held;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            if (int(i) != c.removed)
                held.push_back(List::held(s, this->entry(int(i)) + 1));
        }
        List::select(s, this->entry(c.removed));

        List::commands.remove(s.editor);

        EXPECT_TRUE(s.dialogs.messages.empty());
        EXPECT_TRUE(s.dialogs.inputs.empty());
        FakeListBox& list = List::list(s);
        EXPECT_EQ(list.entries, this->entries(c.remaining));
        EXPECT_EQ(List::stored(s), this->entries(c.remaining));
        const int after = this->entry(c.removed);
        EXPECT_EQ(list.selected, after < list.count() ? after : after - 1);
        for (std::size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ(List::held(s, this->entry(int(i)) + 1), held[i]);
        EXPECT_EQ(List::showing(s), List::showingOf(s, list.selected + 1));
    }
}

// A full list refuses another entry before it asks for a name; once one is
// removed, the next goes to its place as usual.
TYPED_TEST(ListCommandsTest, AFullListRefusesAnotherUntilOneIsRemoved)
{
    using List = TypeParam;
    Session& s = this->s;
    Names names;
    for (int i = int(List::fixed.size()) + 1; i <= List::limit; ++i)
        names.push_back("N" + std::to_string(10000 + i));
    List::setUp(s, names);
    const int middle = this->entry(int(names.size()) / 2);
    List::select(s, middle);
    const Snapshot before = snapshot(s);

    List::commands.add(s.editor);

    EXPECT_TRUE(s.dialogs.inputs.empty());
    EXPECT_EQ(s.dialogs.messages, std::vector<Shown>{error(List::full)});
    EXPECT_EQ(snapshot(s), before);

    const std::string removed = this->list().entries[std::size_t(middle)];
    const std::string next = this->list().entries[std::size_t(middle) + 1];
    List::commands.remove(s.editor);
    EXPECT_EQ(this->list().count(), List::limit - 1);
    EXPECT_EQ(this->list().selected, middle);
    EXPECT_EQ(this->list().entries[std::size_t(middle)], next);
    this->expectInStep();

    // The last entry removed, the one before it ends selected.
    List::select(s, this->list().count() - 1);
    List::commands.remove(s.editor);
    EXPECT_EQ(this->list().selected, List::limit - 3);
    this->expectInStep();

    s.dialogs.answers = {removed};
    List::commands.add(s.editor);
    EXPECT_EQ(this->list().count(), List::limit - 1);
    EXPECT_EQ(this->list().entries[std::size_t(middle)], removed);
    EXPECT_EQ(this->list().selected, middle);
    EXPECT_EQ(s.dialogs.messages.size(), 1u);
    this->expectInStep();
}

} // namespace

} // namespace tavrendel
