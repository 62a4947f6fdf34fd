#include "window/MainWindow.h"

#include "WindowProbe.h"
#include "gxt/Gxt.h"
#include "support/FakeControls.h"
#include "support/GxtFixtures.h"
#include "support/TempDir.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

// Edits land where the user means them: an added entry is the selected one,
// Save replaces only archives, and a refused archive is named.
using namespace fixtures;

namespace {

using Shown = ScriptedDialogs::Shown;

// $HOME for one test.
class ScopedHome {
public:
    explicit ScopedHome(const std::string& folder) : before_(qgetenv("HOME"))
    {
        qputenv("HOME", QByteArray::fromStdString(folder));
    }
    ~ScopedHome() { qputenv("HOME", before_); }

private:
    QByteArray before_;
};

class SafeEditsWindow : public ::testing::Test, public WindowProbe {
protected:
    void start(const std::string& commandLine)
    {
        window = std::make_unique<MainWindow>(commandLine, &dialogs);
        probed_ = window.get();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void setFileName(const std::string& name)
    {
        control<QLineEdit>("gxtFilename")->setText(QString::fromStdString(name));
    }

    ArchiveStore& store() { return window->editor().store(); }

    TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;
};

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
    EXPECT_EQ(dialogs.messages[0].prompt.rfind(notes + " is not a valid GXT archive: the directory size ", 0), 0u)
        << dialogs.messages[0].prompt;

    press("Savegxt");

    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages.back(), (Shown{"Cannot save " + notes + ": it is not a GXT archive", "Error", ""}));
    EXPECT_EQ(readBytes(notes), "Shopping: bread, milk\n");
}

TEST_F(SafeEditsWindow, SaveReplacesAnEmptyFileABrokenArchiveAndALoadedOne)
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
    } cases[] = {
        {"empty", "", false},
        {"broken archive", "TABL and then no archive", false},
        {"other magic words, loaded", otherMagic, true},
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

        press("Savegxt");

        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(escaped(readBytes(name)), escaped(workedExampleBytes));
    }
}

// The keys of a desktop editor reach the handlers of the controls they
// stand for: Enter in the File box loads, Ctrl+S saves (with Save's
// messages), F2 renames in the list that has the focus.
TEST_F(SafeEditsWindow, EnterLoadsCtrlSSavesAndF2RenamesInTheFocusedList)
{
    const std::string example = dir.add("example.gxt", workedExampleBytes);
    const std::string notes = dir.add("notes.txt", "Shopping\n");
    start("");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* file = control<QLineEdit>("gxtFilename");
    setFileName(example);
    file->setFocus();

    QTest::keyClick(file, Qt::Key_Return);

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(entries("Keytables"), (QStringList{"MAIN", "XTRA"}));

    clickEntry("Keys", 1);
    dialogs.answers = {"hello"};
    QTest::keyClick(control("Keys"), Qt::Key_F2);
    EXPECT_EQ(dialogs.inputs, (std::vector<Shown>{{"New key name:", "Rename key", "HI"}}));
    EXPECT_EQ(entries("Keys"), (QStringList{"BYE", "HELLO"}));

    clickEntry("Keytables", 1);
    dialogs.answers = {"zzz"};
    QTest::keyClick(control("Keytables"), Qt::Key_F2);
    EXPECT_EQ(dialogs.inputs.back(), (Shown{"New key table name:", "Rename key table", "XTRA"}));
    EXPECT_EQ(entries("Keytables"), (QStringList{"MAIN", "ZZZ"}));

    // F2 elsewhere renames nothing.
    file->setFocus();
    QTest::keyClick(file, Qt::Key_F2);
    EXPECT_EQ(dialogs.inputs.size(), 2u);

    const std::string saved = dir.file("saved.gxt");
    setFileName(saved);
    QTest::keyClick(control("Keys"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(readBytes(saved).size(), workedExampleBytes.size());
    EXPECT_NE(readBytes(saved).find("HELLO"), std::string::npos);

    setFileName(notes);
    QTest::keyClick(control<QPlainTextEdit>("keyText"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.messages,
              (std::vector<Shown>{{"Cannot save " + notes + ": it is not a GXT archive", "Error", ""}}));
    EXPECT_EQ(readBytes(notes), "Shopping\n");
}

// The File box completes names from the file system, relative to the folder
// the editor was started in, and under "~/" from the home folder; taking a
// completion with Enter does not load yet.
TEST_F(SafeEditsWindow, TheFileBoxCompletesNamesAsAShellDoes)
{
    dir.add("example.gxt", workedExampleBytes);
    std::filesystem::create_directory(dir.file("saves"));
    dir.add("saves/second.gxt", workedExampleBytes);
    const QString before = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir.path()));
    const ScopedHome home(dir.file("saves"));
    start("");
    QDir::setCurrent(before); // the File box keeps the folder it started in
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* file = control<QLineEdit>("gxtFilename");
    QCompleter* completer = file->completer();
    ASSERT_NE(completer, nullptr);
    file->setFocus();

    const struct {
        const char* typed;
        QString completion;
    } cases[] = {
        {"exa", "example.gxt"},
        {"saves/se", "saves/second.gxt"},
        {"./saves/../ex", "example.gxt"},
        {"~/se", "~/second.gxt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        file->clear();
        QTest::keyClicks(file, c.typed);
        EXPECT_TRUE(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }));

        EXPECT_EQ(completer->currentCompletion(), c.completion);
    }

    // Down picks the completion, Enter takes it into the box and loads
    // nothing; the next Enter loads it.
    QTest::keyClick(completer->popup(), Qt::Key_Down);
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    EXPECT_EQ(file->text(), "~/second.gxt");
    EXPECT_EQ(entries("Keytables"), QStringList{"MAIN"});
    QTest::keyClick(file, Qt::Key_Return);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(entries("Keytables"), (QStringList{"MAIN", "XTRA"}));
}

} // namespace
