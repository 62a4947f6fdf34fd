#include "ScriptedWindow.h"
#include "archive/ArchiveStore.h"
#include "support/GxtFixtures.h"

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tavrendel {

// Edits land where the user means them: an added entry is the selected one,
// Save replaces only archives, and a refused archive is named.
using namespace fixtures;

namespace {

using Shown = ScriptedDialogs::Shown;

using SafeEditsWindow = ScriptedWindow;

TEST_F(SafeEditsWindow, AKeyAddedLastIsSelectedAndTakesTheNextApply)
{
    start(dir.add("example.gxt", workedExampleBytes));
    clickEntry("Keys", 0);
    ASSERT_EQ(control<QPlainTextEdit>("keyText")->toPlainText(), "Bye");
    dialogs.answers = {"zzzz"};

    press("addKey");

    EXPECT_EQ(entries("Keys"), (QStringList{"BYE", "HI", "ZZZZ"}));
    EXPECT_EQ(selectedRow("Keys"), 2);
    EXPECT_EQ(control<QPlainTextEdit>("keyText")->toPlainText(), "");

    press("clearText");
    QTest::keyClicks(control<QPlainTextEdit>("keyText"), "meant for ZZZZ");
    press("applyText");

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(store().keyText(1, 1), "Bye");
    EXPECT_EQ(cString(store().keyName(1, 3)), "ZZZZ");
    EXPECT_EQ(store().keyText(1, 3), "meant for ZZZZ");
}

TEST_F(SafeEditsWindow, ATableAddedLastIsSelectedAndTakesTheNextKey)
{
    start(dir.add("example.gxt", workedExampleBytes));
    ASSERT_EQ(selectedRow("Keytables"), 0);
    dialogs.answers = {"zzz", "new"};

    press("addKeytable");

    EXPECT_EQ(entries("Keytables"), (QStringList{"MAIN", "XTRA", "ZZZ"}));
    EXPECT_EQ(selectedRow("Keytables"), 2);
    EXPECT_EQ(entries("Keys"), QStringList{});

    press("addKey");

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(entries("Keys"), QStringList{"NEW"});
    EXPECT_EQ(store().keyCount(3), 1);
    EXPECT_EQ(cString(store().keyName(3, 1)), "NEW");
    EXPECT_EQ(store().keyCount(1), 2);
    EXPECT_EQ(store().keyCount(2), 1);
}

// After a refused Load the File box still names the refused file: Save must
// not turn it into an archive.
TEST_F(SafeEditsWindow, SaveAfterARefusedLoadLeavesTheTextFile)
{
    const std::string notes = dir.add("notes.txt", "Shopping: bread, milk\n");
    start("");
    setFileName(notes);

    press("Loadgxt");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].prompt.rfind(
                  notes + " is not a valid GXT archive: it does not begin with TABL; the directory size ", 0),
              0u)
        << dialogs.messages[0].prompt;

    press("Savegxt");

    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages.back(), (Shown{"Cannot save " + notes + ": it is not a GXT archive", "Error", ""}));
    EXPECT_EQ(readBytes(notes), "Shopping: bread, milk\n");
}

// Save replaces an empty file and one that Load accepts; a file that begins
// as an archive but that Load refuses keeps what can still be read of it.
TEST_F(SafeEditsWindow, SaveReplacesAnEmptyFileAndALoadedOneButNotABrokenArchive)
{
    // The magic words are never compared: a file with others loads, and so
    // can be saved back.
    std::string otherMagic = workedExampleBytes;
    for (const auto& [at, word] : {std::pair{0, "ABCD"}, {32, "KEYS"}, {64, "DATA"}, {96, "KEYS"}, {116, "DATA"}})
        otherMagic.replace(std::size_t(at), 4, word);
    const struct {
        const char* what;
        std::string bytes;
        bool load;
        std::string refusal; // empty when the file is replaced
    } cases[] = {
        {"empty", "", false, ""},
        {"other magic words, loaded", otherMagic, true, ""},
        {"broken archive", "TABL and then no archive", false,
         ": it is not a valid GXT archive: the directory size 1684955424 gives 140412952 key tables (the limit is "
         "100) at byte 4"},
    };
    start(dir.add("example.gxt", workedExampleBytes));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir.add("target.gxt", c.bytes);
        setFileName(name);
        if (c.load) {
            press("Loadgxt");
            ASSERT_EQ(store().keyCount(1), 2);
        }
        dialogs.messages.clear();

        press("Savegxt");

        if (c.refusal.empty()) {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_EQ(escaped(readBytes(name)), escaped(workedExampleBytes));
        } else {
            EXPECT_EQ(dialogs.messages, (std::vector<Shown>{{"Cannot save " + name + c.refusal, "Error", ""}}));
            EXPECT_EQ(readBytes(name), c.bytes);
        }
    }
}

} // namespace

} // namespace tavrendel
