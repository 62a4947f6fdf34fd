#include "ScriptedWindow.h"
#include "support/GxtFixtures.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace tavrendel {

// The keys of a desktop editor in the real window: Enter, Ctrl+S and F2, and
// the File box's completion of names.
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

using KeysWindow = ScriptedWindow;

// The keys of a desktop editor reach the handlers of the controls they
// stand for: Enter in the File box loads, Ctrl+S saves (with Save's
// messages), F2 renames in the list that has the focus.
TEST_F(KeysWindow, EnterLoadsCtrlSSavesAndF2RenamesInTheFocusedList)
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
TEST_F(KeysWindow, TheFileBoxCompletesNamesAsAShellDoes)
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

} // namespace tavrendel
