/*
 * Tests the file commands and the start-up through a real MainWindow: loading an archive named on
 * the command line or in the file name box, saving it back, and reporting problems at start.
 * Window pairs the window with ScriptedDialogs and points its WindowProbe base at it, so tests
 * find widgets by object name; archives are written into a TempDir from fixture bytes. The
 * start-up tests catch real message boxes instead: a QTimer polls for the active modal widget,
 * reads it and closes it, so that the call showing the box can return.
 */
#include "window/MainWindow.h"
#include "window/QtDialogs.h"

#include "WindowProbe.h"
#include "support/FakeControls.h"
#include "support/GxtFixtures.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

namespace tavrendel {

using namespace fixtures;

namespace {

// The real window with scripted dialogs, looked at through its widgets.
struct Window : WindowProbe {
    // Declared before main, so the dialogs are constructed first and main can be given their
    // address.
    ScriptedDialogs dialogs;
    MainWindow main;

    // The WindowProbe base is built first, with no window, so probed_ is pointed at main only
    // here.
    explicit Window(const std::string& commandLine) : main(commandLine, &dialogs) { probed_ = &main; }

    // Selects a row as the user does with the keyboard.
    void select(const char* list, int row)
    {
        QListView* view = control<QListView>(list);
        // Setting the current index goes through the view and its selection model, not through a
        // mouse event.
        view->setCurrentIndex(view->model()->index(row, 0));
    }

    void click(const char* button) { control<QPushButton>(button)->click(); }
    std::string keyText() { return control<QPlainTextEdit>("keyText")->toPlainText().toStdString(); }
};

} // namespace

TEST(FilesWindow, StartedWithAnArchiveShowsItsTablesWithMainSelected)
{
    TempDir dir;
    const std::string name = dir.add("start.gxt", workedExampleBytes);
    Window w(name);

    EXPECT_TRUE(w.dialogs.messages.empty());
    EXPECT_EQ(w.control<QLineEdit>("gxtFilename")->text().toStdString(), name);
    EXPECT_EQ(w.entries("Keytables"), (QStringList{"MAIN", "XTRA"}));
    EXPECT_EQ(w.selectedRow("Keytables"), 0);
    EXPECT_EQ(w.entries("Keys"), (QStringList{"BYE", "HI"}));
    // Loading selects the MAIN table but no key in it.
    EXPECT_EQ(w.selectedRow("Keys"), -1);
    EXPECT_EQ(w.main.editor().store().tableCount(), 2);
}

TEST(FilesWindow, LoadOfASmallerArchiveKeepsTheText)
{
    TempDir dir;
    // A one-table archive with MAIN holding the single key ONLY.
    const std::string smaller = dir.add("smaller.gxt", "TABL"s + le32(12) + N("MAIN") + le32(20) + "TKEY" + le32(12)
                                                           + le32(0) + N("ONLY") + "TDAT" + le32(8) + text("one"));
    Window w(dir.add("first.gxt", workedExampleBytes));
    // Row 1 is XTRA, whose first key holds "Yo!".
    w.select("Keytables", 1);
    w.select("Keys", 0);
    ASSERT_EQ(w.keyText(), "Yo!");

    w.control<QLineEdit>("gxtFilename")->setText(QString::fromStdString(smaller));
    w.click("Loadgxt");

    EXPECT_TRUE(w.dialogs.messages.empty());
    EXPECT_EQ(w.entries("Keytables"), QStringList{"MAIN"});
    EXPECT_EQ(w.selectedRow("Keytables"), 0);
    EXPECT_EQ(w.entries("Keys"), QStringList{"ONLY"});
    EXPECT_EQ(w.selectedRow("Keys"), -1);
    // The load leaves no key selected, and the text box keeps the text it showed before.
    EXPECT_EQ(w.keyText(), "Yo!");
}

TEST(FilesWindow, SaveAfterLoadWritesACanonicalFileBackUnchanged)
{
    TempDir dir;
    const std::string name = dir.add("canonical.gxt", workedExampleBytes);
    // The file's inode is noted before the save.
    struct stat before {};
    ::stat(name.c_str(), &before);
    Window w(name);

    w.click("Savegxt");

    EXPECT_TRUE(w.dialogs.messages.empty());
    struct stat after {};
    ::stat(name.c_str(), &after);
    // A different inode shows that the save replaced the file with a new one instead of writing
    // into it; the bytes must still match the original.
    EXPECT_NE(after.st_ino, before.st_ino) << "the file was written anew";
    EXPECT_EQ(escaped(readBytes(name)), escaped(workedExampleBytes));
}

// A refused archive named on the command line is reported over the window:
// the window is already on the screen when the message box appears, and the
// box stands centred over it.
TEST(StartUpWindow, ShowsTheMessageAboutTheArchiveCentredOverTheWindow)
{
    TempDir dir;
    // A file of only the four bytes TABL, which the window refuses as an archive.
    const std::string name = dir.add("broken.gxt", "TABL");
    bool windowShownUnderBox = false;
    QPoint windowCentre, boxCentre;
    QString boxText;
    // The box appears once the window is on the screen, after some events.
    QTimer poll;
    // The timer fires only while an event loop runs, here the one the message box runs while the
    // MainWindow constructor below waits on it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        poll.stop();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // The main window is told apart from the box by its object name "main".
            if (top->objectName() == QStringLiteral("main")) {
                windowShownUnderBox = top->isVisible();
                windowCentre = top->frameGeometry().center();
            }
        }
        boxCentre = box->frameGeometry().center();
        if (auto* message = qobject_cast<QMessageBox*>(box))
            boxText = message->text();
        // Closing the box ends its event loop, so the construction of the window can finish.
        box->close();
    });
    poll.start(10);
    MainWindow window(name);

    EXPECT_TRUE(windowShownUnderBox);
    // Up to 4 pixels apart, counted as the Manhattan distance, still counts as centred.
    EXPECT_LE((boxCentre - windowCentre).manhattanLength(), 4)
        << "box at " << boxCentre.x() << "," << boxCentre.y() << ", window at " << windowCentre.x() << ","
        << windowCentre.y();
    EXPECT_TRUE(boxText.startsWith(QString::fromStdString(name + " is not a valid GXT archive: ")))
        << boxText.toStdString();
}

// A code page that cannot be used ends the editor at start with a message on
// standard error, and in a box where a window is seen, since a launcher
// shows no standard error; the box is the window's own, titled "Error".
TEST(StartUpWindow, AStartFailureIsShownInABoxWhereWindowsAreSeen)
{
    // From these cases, windows count as seen only when DISPLAY or WAYLAND_DISPLAY is set to a
    // non-empty value and the platform is unset or xcb; offscreen and minimal count as unseen.
    const struct {
        const char* platform;
        const char* display;
        const char* wayland;
        bool seen;
    } cases[] = {
        {nullptr, ":0", nullptr, true},
        {nullptr, nullptr, "wayland-0", true},
        {"xcb", ":0", nullptr, true},
        {"offscreen", ":0", nullptr, false},
        {"minimal", nullptr, "wayland-0", false},
        {nullptr, nullptr, nullptr, false},
        {nullptr, "", "", false},
    };
    const auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    // The three variables are saved here and restored after the cases, so later tests run under
    // the original settings.
    const std::optional<std::string> before[] = {saved("QT_QPA_PLATFORM"), saved("DISPLAY"), saved("WAYLAND_DISPLAY")};
    const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    const auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const auto& c : cases) {
        set(names[0], c.platform);
        set(names[1], c.display);
        set(names[2], c.wayland);
        EXPECT_EQ(windowsAreSeen(), c.seen) << (c.platform ? c.platform : "-") << " " << (c.display ? c.display : "-")
                                            << " " << (c.wayland ? c.wayland : "-");
    }
    for (int i = 0; i < 3; ++i)
        set(names[i], before[i] ? before[i]->c_str() : nullptr);

    QString title, text;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll.stop();
            title = box->windowTitle();
            text = box->text();
            box->close();
        }
    });
    poll.start(10);
    // With a null parent the box stands on its own; the poll above reads its title and text and
    // closes it.
    QtDialogs(nullptr).messageBox("Cannot use the code page bogus: iconv knows no code page of that name", "Error");
    EXPECT_EQ(title, QStringLiteral("Error"));
    EXPECT_EQ(text, QStringLiteral("Cannot use the code page bogus: iconv knows no code page of that name"));
}

} // namespace tavrendel
