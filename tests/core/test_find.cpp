#include "StructureFixture.h"

#include <gtest/gtest.h>

namespace tavrendel {

using namespace std::string_literals;
using namespace structure;

namespace {

constexpr int none = -1;
const Shown findBox{"Find text or key name:", "Find", ""};

Shown findBoxWith(const std::string& lastAnswer)
{
    return {"Find text or key name:", "Find", lastAnswer};
}

void find(Editor& editor)
{
    editor.findKey_Click();
}

void findNext(Editor& editor)
{
    editor.findNext_Click();
}

// MAIN: HELLO, BYE; CAFE: MENU, SCHOOL; DOCKS: SHIP, GREET; ZONE: LONE, ENDCR
// and a key whose name field holds XYZ after its NUL, as a file may have it.
// Texts hold accented letters of both cases, a line break, a lone LF and a
// lone CR.
void setUpArchive(Session& s)
{
    setUp(s, {{"CAFE", {"MENU", "SCHOOL"}}, {"DOCKS", {"SHIP", "GREET"}}, {"ZONE", {"LONE", "ENDCR", "ABC"}}},
          {"HELLO", "BYE"});
    ArchiveStore& store = s.store();
    store.setKeyText(1, 1, "Hello, world");
    store.setKeyText(1, 2, "Bye\r\nnow");
    store.setKeyText(2, 1, "Caf\xE9 cr\xE8me"); // Café crème
    store.setKeyText(2, 2,
                     "\xC9"
                     "COLE ET \x8C"
                     "UVRE"); // ÉCOLE ET ŒUVRE
    store.setKeyText(3, 1, "Ship ahoy");
    store.setKeyText(3, 2, "say hello");
    store.setKeyText(4, 1, "lone\nLF");
    store.setKeyText(4, 2, "end\r");
    store.setKeyName(4, 3, fillName("ABC\0XYZ\0"s));
    store.setKeyText(4, 3, "x");
}

// The archive above with list entries (table, key) selected by clicks and an
// edit in the text box that was not applied.
void setUpSelected(Session& s, int table, int key)
{
    setUpArchive(s);
    if (table != none)
        s.Keytables.userSelect(table);
    if (key != none)
        s.Keys.userSelect(key);
    s.keyText.value = "an edit, not applied";
}

// The key at list entries (table, key) is selected as clicks select it: its
// table's keys listed and its text shown.
void expectSelected(Session& s, int table, int key)
{
    EXPECT_EQ(s.Keytables.selected, table);
    EXPECT_EQ(s.Keys.selected, key);
    EXPECT_EQ(s.Keys.entries, utf8(keyNames(s.store(), table + 1)));
    EXPECT_EQ(s.keyText.value, codepage::toUtf8(s.store().keyText(table + 1, key + 1)));
}

TEST(Find, SelectsTheFirstMatchFromWhereTheSelectionIs)
{
    constexpr int main = 0, cafe = 1, docks = 2, zone = 3;
    const struct {
        const char* what;
        int table, key; // selected before the find
        std::string answer;
        int foundTable, foundKey;
    } cases[] = {
        {"by name", none, none, "greet", docks, 1},
        {"by text", none, none, "ahoy", docks, 0},
        {"\u00E9 finds \u00C9", cafe, 0, "\u00E9", cafe, 1},
        {"\u00C9 finds \u00E9", none, none, "\u00C9", cafe, 0},
        {"capitals find small accented letters", none, none, "CAF\u00C9 CR\u00C8ME", cafe, 0},
        {"small accented letters find capitals", none, none, "\u00E9cole et \u0153uvre", cafe, 1},
        {"no table selected: from MAIN's first key", none, none, "hello", main, 0},
        {"a table selected: from its first key", docks, none, "hello", docks, 1},
        {"a key selected: from the key after it", main, 0, "hello", docks, 1},
        {"a match in a later table", cafe, none, "lone", zone, 0},
        {"past the last table round to the one before the start", zone, 0, "ship", docks, 0},
        {"round to MAIN", docks, 1, "hello", main, 0},
        {"round to a key before the selected one", zone, 1, "lone", zone, 0},
        {"a line break finds CR LF", none, none, "bye\nnow", main, 1},
        {"a pasted CR LF is a line break", none, none, "bye\r\nnow", main, 1},
        {"a pasted CR is a line break", none, none, "bye\rnow", main, 1},
        {"a paragraph separator is a line break", none, none, "bye\u2029now", main, 1},
        {"escapes of CR and LF are a line break too", none, none,
         "E\u27E6"
         "0d\u27E7\u27E6"
         "0A\u27E7N",
         main, 1},
        {"an escaped LF finds a lone LF, not a line break", none, none,
         "\u27E6"
         "0A\u27E7",
         zone, 0},
        {"an escaped CR finds a lone CR, not a line break", none, none,
         "\u27E6"
         "0D\u27E7",
         zone, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        setUpSelected(s, c.table, c.key);
        s.dialogs.answers = {c.answer};

        s.editor.findKey_Click();

        EXPECT_EQ(s.dialogs.inputs, std::vector<Shown>{findBox});
        EXPECT_TRUE(s.dialogs.messages.empty());
        expectSelected(s, c.foundTable, c.foundKey);
    }
}

TEST(Find, NoMatchAndCancelChangeNothing)
{
    const struct {
        const char* what;
        int table, key;
        std::string answer;
        std::vector<Shown> messages;
    } cases[] = {
        {"cancel or an empty answer", 0, 0, "", {}},
        {"no key holds it", 0, 0, "hello there", {error("Not found: hello there")}},
        {"nothing selected", none, none, "nowhere", {error("Not found: nowhere")}},
        {"a character the page cannot hold", 1, none, "caf\u0141", {error("Not found: caf\u0141")}},
        {"a broken escape",
         none,
         none,
         "\u27E6"
         "0A",
         {error("Not found: \u27E6"
                "0A")}},
        {"what a name field holds after its NUL", none, none, "xyz", {error("Not found: xyz")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        setUpSelected(s, c.table, c.key);
        expectNoChange(s, s.Keytables, find, {c.answer}, {findBox}, c.messages);
    }
}

TEST(Find, FindNextMovesOnWithTheLastAnswerWithoutAsking)
{
    Session s;
    setUpArchive(s);
    s.dialogs.answers = {"HeLLo"};
    s.editor.findKey_Click();
    expectSelected(s, 0, 0);

    s.editor.findNext_Click();
    expectSelected(s, 2, 1);
    s.editor.findNext_Click();
    expectSelected(s, 0, 0);
    EXPECT_EQ(s.dialogs.inputs, std::vector<Shown>{findBox});

    // Find offers the last answer; cancelling keeps it for Find next.
    s.dialogs.inputs.clear();
    s.dialogs.answers = {""};
    s.editor.findKey_Click();
    EXPECT_EQ(s.dialogs.inputs, std::vector<Shown>{findBoxWith("HeLLo")});
    expectSelected(s, 0, 0);
    s.editor.findNext_Click();
    expectSelected(s, 2, 1);

    // A new answer that finds nothing is reported again by Find next.
    s.dialogs.inputs.clear();
    expectNoChange(s, s.Keys, find, {"absent"}, {findBoxWith("HeLLo")}, {error("Not found: absent")});
    s.dialogs.inputs.clear();
    s.dialogs.messages.clear();
    expectNoChange(s, s.Keys, findNext, {}, {}, {error("Not found: absent")});
}

TEST(Find, FindNextWithNoEarlierAnswerAsksAsFindDoes)
{
    Session s;
    setUpArchive(s);
    expectNoChange(s, s.Keytables, findNext, {""}, {findBox}, {});

    s.dialogs.inputs.clear();
    s.dialogs.answers = {"ahoy"};
    s.editor.findNext_Click();
    EXPECT_EQ(s.dialogs.inputs, std::vector<Shown>{findBox});
    expectSelected(s, 2, 0);
}

TEST(Find, MovingDropsAnEditThatWasNotAppliedAndStayingKeepsIt)
{
    Session s;
    setUpSelected(s, 0, 0);
    s.dialogs.answers = {"ship"};
    s.editor.findKey_Click();
    expectSelected(s, 2, 0);
    EXPECT_EQ(s.store().keyText(1, 1), "Hello, world");

    // The only match is the selected key: the selection does not move, no
    // click runs, and the edit stays for Apply.
    s.keyText.value = "typed over SHIP";
    ClickCounter tableClicks(s.Keytables), keyClicks(s.Keys);
    s.editor.findNext_Click();
    EXPECT_TRUE(s.dialogs.messages.empty());
    EXPECT_EQ(s.Keytables.selected, 2);
    EXPECT_EQ(s.Keys.selected, 0);
    EXPECT_EQ(s.keyText.value, "typed over SHIP");
    EXPECT_EQ(tableClicks.runs + keyClicks.runs, 0);
}

} // namespace

} // namespace tavrendel
