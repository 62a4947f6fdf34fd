#include "support/FakeControls.h"

#include "archive/CodePage.h"

#include <gtest/gtest.h>

#include <utility>

namespace tavrendel {

using namespace std::string_literals;

namespace {

using Shown = ScriptedDialogs::Shown;

// What the message convention shows: one box titled "Error".
std::vector<Shown> errorBox(const std::string& message)
{
    return {{message, "Error", ""}};
}

std::string field(const NameField& f)
{
    return std::string(f.data(), f.size());
}

// A small archive written straight into the store, as a loaded file leaves
// it: MAIN with two keys, and SECOND with one key whose name field carries
// bytes after its NUL. The Keytables list shows the visible names.
struct Loaded : Session {
    Loaded()
    {
        store().addTable(fillName("SECOND\0\0"s));
        setKeys(1, {{makeName("HELLO"), "Hello, world"}, {makeName("BYE"), "Bye\r\nnow"}});
        setKeys(2, {{fillName("ABC\0XYZ\0"s), "\x80 5"}});
        Keytables.entries = {"MAIN", "SECOND"};
    }

    void setKeys(int t, std::vector<std::pair<NameField, std::string>> keys)
    {
        for (const auto& [name, text] : keys)
            store().addKey(t, name, text);
    }
};

} // namespace

TEST(StartUp, NoArgumentGivesMainAloneWithNothingSelected)
{
    Session session;
    EXPECT_EQ(session.gxtFilename.value, "");
    EXPECT_EQ(session.Keytables.entries, std::vector<std::string>{"MAIN"});
    EXPECT_EQ(session.Keytables.selected, -1);
    EXPECT_TRUE(session.Keys.entries.empty());
    EXPECT_EQ(session.Keys.selected, -1);
    EXPECT_EQ(session.keyText.value, "");
    EXPECT_TRUE(session.dialogs.messages.empty());

    const ArchiveStore& store = session.store();
    EXPECT_EQ(store.tableCount(), 1);
    EXPECT_EQ(field(store.tableName(1)), "MAIN\0   "s);
    EXPECT_EQ(store.keyCount(1), 0);
}

TEST(StartUp, TheArgumentTextGoesIntoTheFileBoxUnchanged)
{
    Session session("  my texts.gxt ");
    EXPECT_EQ(session.gxtFilename.value, "  my texts.gxt ");
}

TEST(Selection, ATableListsItsKeysWithNoKeySelectedAndKeepsTheText)
{
    Loaded session;
    session.keyText.value = "typed, not applied";
    session.Keytables.userSelect(0);
    EXPECT_EQ(session.Keys.entries, (std::vector<std::string>{"HELLO", "BYE"}));
    EXPECT_EQ(session.Keys.selected, -1);
    EXPECT_EQ(session.keyText.value, "typed, not applied");

    session.Keys.userSelect(1);
    session.Keytables.userSelect(1);
    EXPECT_EQ(session.Keys.entries, std::vector<std::string>{"ABC"}); // visible name: before the NUL
    EXPECT_EQ(session.Keys.selected, -1);
    EXPECT_EQ(session.keyText.value, "Bye\r\nnow");

    session.editor.applyText_Click();
    EXPECT_EQ(session.dialogs.messages, errorBox("No key selected"));
}

TEST(Selection, NoTableSelectedListsNoKeys)
{
    Loaded session;
    session.Keytables.userSelect(0);
    ASSERT_EQ(session.Keys.entries.size(), 2u);
    session.Keytables.setSelectedIndex(-1);
    EXPECT_TRUE(session.Keys.entries.empty());
}

TEST(Selection, AKeyShowsItsStoredTextAndNoKeyEmptiesTheBox)
{
    Loaded session;
    session.Keytables.userSelect(1);
    session.Keys.userSelect(0);
    EXPECT_EQ(session.keyText.value, "\u20AC 5"); // byte 0x80 of the page is the euro sign

    session.keyText.value = "an edit";
    session.Keys.setSelectedIndex(0); // the same entry again still runs the handler
    EXPECT_EQ(session.keyText.value, "\u20AC 5");

    session.Keys.setSelectedIndex(-1);
    EXPECT_EQ(session.keyText.value, "");
}

TEST(Apply, ReportsAMissingSelectionAndChangesNothing)
{
    Session session;
    session.keyText.value = "text";
    session.editor.applyText_Click();
    EXPECT_EQ(session.dialogs.messages, errorBox("No key table selected"));

    session.dialogs.messages.clear();
    session.Keytables.userSelect(0); // MAIN, which has no keys
    session.editor.applyText_Click();
    EXPECT_EQ(session.dialogs.messages, errorBox("No key selected"));
    EXPECT_EQ(session.store().keyCount(1), 0);
}

TEST(Apply, StoresTheTextInTheSelectedKeyOnly)
{
    Loaded session;
    session.Keytables.userSelect(0);
    session.Keys.userSelect(1);
    session.keyText.value = "Caf\u00E9 \u2019ok\u2019";
    session.editor.applyText_Click();

    EXPECT_TRUE(session.dialogs.messages.empty());
    EXPECT_EQ(session.store().keyText(1, 2), "Caf\xE9 \x92ok\x92");
    EXPECT_EQ(session.store().keyText(1, 1), "Hello, world");
    EXPECT_EQ(session.store().keyText(2, 1), "\x80 5");
    EXPECT_EQ(session.Keys.entries, (std::vector<std::string>{"HELLO", "BYE"}));
    EXPECT_EQ(session.Keys.selected, 1);
}

TEST(Apply, RefusesACharacterThePageCannotHold)
{
    Loaded session;
    session.Keytables.userSelect(0);
    session.Keys.userSelect(0);
    session.keyText.value = "fine \u20AC, then \u0141 and \u0100";
    session.editor.applyText_Click();

    EXPECT_EQ(session.dialogs.messages, errorBox("Text has characters that cannot be stored: \u0141"));
    EXPECT_EQ(session.store().keyText(1, 1), "Hello, world");
    EXPECT_EQ(session.keyText.value, "fine \u20AC, then \u0141 and \u0100");
}

// Every byte but 0, which the next test refuses.
TEST(Apply, GivesBackEveryByteOfAnUneditedText)
{
    std::string every;
    for (int b = 1; b < 256; ++b)
        every.push_back(char(b));
    const std::string texts[] = {every, "\r", "\n", "\r\n", "\n\r", "\r\r\n", "\t", "\xA0", "\xAD", ""};

    Loaded session;
    session.Keytables.userSelect(0);
    for (const std::string& text : texts) {
        session.store().setKeyText(1, 2, text);
        session.Keys.userSelect(1);
        session.editor.applyText_Click();
        EXPECT_EQ(session.store().keyText(1, 2), text) << codepage::toUtf8(text);
    }
    EXPECT_TRUE(session.dialogs.messages.empty());
}

// A code 0 ends a text in the file, so a save would keep only what comes
// before it while the box still showed the rest. Apply refuses such a text,
// typed (as the escape that the window turns into the character) or loaded
// from a file (a unit of 256), and stores nothing.
TEST(Apply, RefusesACodeZeroCharacter)
{
    Loaded session;
    session.store().setKeyText(1, 2, "loaded\0with a code 0"s);
    session.Keytables.userSelect(0);
    for (const int k : {0, 1}) {
        session.Keys.userSelect(k);
        const std::string before(session.store().keyText(1, k + 1));
        session.keyText.value = k == 0 ? "X \0 Y"s : session.keyText.value;
        session.dialogs.messages.clear();
        session.editor.applyText_Click();

        EXPECT_EQ(session.dialogs.messages,
                  errorBox("Text has a code-0 character (\u27E600\u27E7), which ends a text in the file"));
        EXPECT_EQ(session.store().keyText(1, k + 1), before);
    }
}

TEST(Clear, EmptiesTheBoxAndOnlyApplyStoresIt)
{
    Loaded session;
    session.Keytables.userSelect(0);
    session.Keys.userSelect(0);
    session.editor.clearText_Click();
    EXPECT_EQ(session.keyText.value, "");
    EXPECT_EQ(session.store().keyText(1, 1), "Hello, world");

    session.editor.applyText_Click();
    EXPECT_EQ(session.store().keyText(1, 1), "");
    EXPECT_TRUE(session.dialogs.messages.empty());
}

} // namespace tavrendel
