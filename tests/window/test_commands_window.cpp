/*
 * Drives the key table and key commands through a shown MainWindow whose dialogs are a
 * ScriptedDialogs double. Each test queues answers for the input prompts, presses buttons found by
 * object name, and sends mouse events straight to the list views' viewports. It then reads the
 * rows and the selected row back from the views' models and checks the prompts and messages that
 * the double recorded. The fixture declares the dialogs before the window, so they exist when the
 * window is given their address.
 */
#include "support/FakeControls.h"

#include "window/MainWindow.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tavrendel {

// The table and key commands through the real window: buttons, mouse
// clicks on the list views, and a scripted dialog double in place of the
// window's own dialogs.
namespace {

using Shown = ScriptedDialogs::Shown;

class CommandsWindow : public ::testing::Test {
protected:
    // An empty command line starts the window with no archive named; processing events after show
    // lets the window settle before its two list views are looked up by object name.
    CommandsWindow() : window("", &dialogs)
    {
        window.show();
        QApplication::processEvents();
        keytables = window.findChild<QListView*>(QStringLiteral("Keytables"));
        keys = window.findChild<QListView*>(QStringLiteral("Keys"));
    }

    void press(const char* name)
    {
        auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
        // A missing button fails the test and returns from this helper before the click.
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    static void mouse(QListView* view, QEvent::Type type, int row)
    {
        // The event goes to the centre of the row's rectangle in viewport coordinates; a release
        // reports no button held and the others the left one, as a real mouse does.
        const QPoint pos = view->visualRect(view->model()->index(row, 0)).center();
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(pos), view->viewport()->mapToGlobal(QPointF(pos)), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }

    static void click(QListView* view, int row)
    {
        mouse(view, QEvent::MouseButtonPress, row);
        mouse(view, QEvent::MouseButtonRelease, row);
    }

    static void doubleClick(QListView* view, int row)
    {
        // Press, release, double-click, release is the order a real double click arrives in, so
        // the view selects the row before it sees the double click.
        click(view, row);
        mouse(view, QEvent::MouseButtonDblClick, row);
        mouse(view, QEvent::MouseButtonRelease, row);
    }

    static QStringList rows(QListView* view)
    {
        QStringList texts;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            texts << view->model()->index(row, 0).data().toString();
        return texts;
    }

    static int currentRow(QListView* view)
    {
        const QModelIndexList selected = view->selectionModel()->selectedIndexes();
        // The first selected index, or -1 when nothing is selected.
        return selected.isEmpty() ? -1 : selected.first().row();
    }

    ScriptedDialogs dialogs;
    MainWindow window;
    QListView* keytables = nullptr;
    QListView* keys = nullptr;
};

TEST_F(CommandsWindow, AddedTablesMoveToTheirPlaceInTheList)
{
    // Answers are used one per prompt, in order; the names come back upper-cased, so "ccc" is
    // listed as "CCC".
    dialogs.answers = {"ccc", "bbb", "\u00e9t\u00e9"};
    press("addKeytable");
    press("addKeytable");
    press("addKeytable");

    EXPECT_EQ(dialogs.inputs.size(), 3u);
    EXPECT_EQ(dialogs.inputs.front(), (Shown{"New key table name:", "Add key table", ""}));
    // ÉTÉ (0xC9) sorts after the ASCII names: it stays last, and is selected.
    EXPECT_EQ(rows(keytables), (QStringList{"MAIN", "BBB", "CCC", QString::fromUtf8("\u00c9T\u00c9")}));
    EXPECT_EQ(currentRow(keytables), 3);
    EXPECT_TRUE(keytables->updatesEnabled());
    EXPECT_EQ(rows(keys), QStringList{});

    click(keytables, 0);
    press("removeKeytable");
    EXPECT_EQ(dialogs.messages, (std::vector<Shown>{{"Cannot remove MAIN key table", "Error", ""}}));

    // Removing row 2 (CCC) leaves ÉTÉ at that row, and the selection stays on row 2; the store
    // still counts 3 tables.
    click(keytables, 2);
    press("removeKeytable");
    EXPECT_EQ(rows(keytables), (QStringList{"MAIN", "BBB", QString::fromUtf8("\u00c9T\u00c9")}));
    EXPECT_EQ(currentRow(keytables), 2);
    EXPECT_EQ(window.editor().store().tableCount(), 3);
}

TEST_F(CommandsWindow, DoubleClickOnAKeySelectsItAndRenamesIt)
{
    // Selecting MAIN first makes it the table that the new keys go into.
    click(keytables, 0);
    dialogs.answers = {"bbb", "ccc", "aaa"};
    press("addKey");
    press("addKey");
    press("addKey");
    ASSERT_EQ(rows(keys), (QStringList{"AAA", "BBB", "CCC"}));
    // "aaa" was added last and sorts first, so row 0 is selected.
    ASSERT_EQ(currentRow(keys), 0);

    dialogs.answers = {"d"};
    // The double click prompts with the key's current name; the answer "d" renames BBB, which
    // sorts to row 2 and is selected.
    doubleClick(keys, 1);

    EXPECT_EQ(dialogs.inputs.back(), (Shown{"New key name:", "Rename key", "BBB"}));
    EXPECT_EQ(rows(keys), (QStringList{"AAA", "CCC", "D"}));
    EXPECT_EQ(currentRow(keys), 2);
    EXPECT_TRUE(keys->updatesEnabled());
    EXPECT_TRUE(dialogs.messages.empty());

    // Removing the last row selects the new last row, 1.
    press("removeKey");
    EXPECT_EQ(rows(keys), (QStringList{"AAA", "CCC"}));
    EXPECT_EQ(currentRow(keys), 1);
}

} // namespace

} // namespace tavrendel
