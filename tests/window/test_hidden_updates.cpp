#include "window/KeyTextBox.h"
#include "window/QtListBox.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace tavrendel {

// The controls skip work that nobody could see: a hidden list hands its
// changes to the view only when shown again, and the key text box does not
// rebuild a text that it shows untouched. Neither may change what is seen.
namespace {

TEST(HiddenListBox, HandsItsChangesToTheViewWhenShown)
{
    QWidget window;
    auto* view = new ListBoxView(&window);
    view->setGeometry(0, 0, 160, 220);
    QtListBox list(view);
    std::vector<int> clicks;
    list.clicked = [&] { clicks.push_back(list.selectedIndex()); };
    list.setEntries({"ALPHA", "BETA", "GAMMA", "DELTA"});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy changed(view->model(), &QAbstractItemModel::dataChanged);

    list.hide();
    list.setEntryText(3, "ZETA");
    list.setEntryText(1, "ETA");
    list.setSelectedIndex(1);
    list.setSelectedIndex(3);
    // The handler runs at once, with the list's own state up to date.
    EXPECT_EQ(clicks, (std::vector<int>{1, 3}));
    EXPECT_EQ(list.entryText(1), "ETA");
    EXPECT_EQ(list.selectedIndex(), 3);
    list.show();

    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed.first().at(1).value<QModelIndex>().row(), 3);
    EXPECT_EQ(view->model()->index(3, 0).data().toString(), "ZETA");
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 3);
    EXPECT_EQ(view->currentIndex().row(), 3);
    EXPECT_TRUE(view->updatesEnabled());

    // Shown again, changes go to the view at once.
    list.setEntryText(0, "OMEGA");
    EXPECT_EQ(changed.count(), 2);
    list.setSelectedIndex(0);
    EXPECT_EQ(view->currentIndex().row(), 0);
}

TEST(HiddenListBox, RowsAddedOrRemovedWhileHiddenKeepEarlierChangesInStep)
{
    QWidget window;
    auto* view = new ListBoxView(&window);
    QtListBox list(view);
    list.setEntries({"A", "B", "C"});
    list.hide();
    list.setEntryText(2, "Z");
    list.setSelectedIndex(2);
    list.removeEntry(0);
    list.show();
    EXPECT_EQ(list.selectedIndex(), 1);
    EXPECT_EQ(view->model()->index(1, 0).data().toString(), "Z");
    EXPECT_EQ(view->currentIndex().row(), 1);
}

class UntouchedKeyText : public ::testing::Test {
protected:
    UntouchedKeyText()
    {
        edit.resize(200, 60);
        box.setText(text);
    }

    QTextCursor cursor() const { return edit.textCursor(); }

    const std::string text = "First line\r\nsecond line\r\nthird line\r\nfourth line\r\nfifth line";
    QPlainTextEdit edit;
    KeyTextBox box{&edit};
};

TEST_F(UntouchedKeyText, SettingTheSameTextAgainResetsWhatTheUserChanged)
{
    QTextCursor moved = cursor();
    moved.movePosition(QTextCursor::End);
    edit.setTextCursor(moved);
    box.setText(text);
    EXPECT_EQ(cursor().position(), 0);

    moved = cursor();
    moved.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    edit.setTextCursor(moved);
    box.setText(text);
    EXPECT_FALSE(cursor().hasSelection());

    edit.insertPlainText("typed ");
    box.setText(text);
    EXPECT_EQ(box.text(), text);
    EXPECT_FALSE(edit.document()->isUndoAvailable());

    // Typed and undone: the same characters, but an edit to redo.
    edit.insertPlainText("x");
    edit.undo();
    box.setText(text);
    EXPECT_FALSE(edit.document()->isRedoAvailable());

    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
    ASSERT_GT(edit.verticalScrollBar()->value(), 0);
    box.setText(text);
    EXPECT_EQ(edit.verticalScrollBar()->value(), 0);
}

TEST_F(UntouchedKeyText, ShowsANewTextAndTheSameTextAgain)
{
    box.setText("other");
    EXPECT_EQ(box.text(), "other");
    box.setText("other");
    EXPECT_EQ(box.text(), "other");
    box.setText(text);
    EXPECT_EQ(box.text(), text);
    EXPECT_EQ(cursor().position(), 0);
}

} // namespace

} // namespace tavrendel
