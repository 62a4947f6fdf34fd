#include "window/QtListBox.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tavrendel {

namespace {

// A list box over the real view, recording which handler ran and what the
// selection was while it ran.
class ListBoxTest : public ::testing::Test {
protected:
    ListBoxTest()
    {
        view->setGeometry(0, 0, 160, 220);
        list.clicked = [this] { events.push_back("click " + std::to_string(list.selectedIndex())); };
        list.doubleClicked = [this] { events.push_back("double " + std::to_string(list.selectedIndex())); };
        list.setEntries({"ALPHA", "BETA", "GAMMA"});
        window.resize(200, 240);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QPoint entry(int row) const { return view->visualRect(view->model()->index(row, 0)).center(); }

    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view->viewport(), button, modifiers, at);
    }

    // Through the window, as the window system delivers it: a click, then a
    // second press that Qt also reports as a double-click.
    void doubleClick(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint inWindow = view->viewport()->mapTo(&window, at);
        QTest::mouseClick(window.windowHandle(), button, {}, inWindow);
        QTest::mouseDClick(window.windowHandle(), button, {}, inWindow);
    }

    // The row the view shows selected, -1 for none; also checks that the
    // view's current row goes with it, so the keyboard moves on from there.
    int shownSelection() const
    {
        const QModelIndexList rows = view->selectionModel()->selectedIndexes();
        if (rows.size() > 1)
            return -2;
        const int shown = rows.isEmpty() ? -1 : rows.first().row();
        if (shown >= 0) {
            EXPECT_EQ(view->currentIndex().row(), shown);
        }
        return shown;
    }

    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

    QWidget window;
    ListBoxView* view = new ListBoxView(&window);
    QtListBox list{view};
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

} // namespace

// The view shows the selection that the list holds, whatever the program
// did to the entries. What the list itself promises is checked against
// both list boxes in test_list_box_contract.cpp.
TEST_F(ListBoxTest, TheViewShowsTheSelectionTheListHolds)
{
    list.setSelectedIndex(1);
    EXPECT_EQ(shownSelection(), 1);
    list.setSelectedIndex(-1);
    EXPECT_EQ(shownSelection(), -1);
    list.setSelectedIndex(2);
    EXPECT_EQ(shownSelection(), 2);

    list.setEntryText(2, "DELTA");
    list.append("EPSILON");
    list.removeEntry(0); // before the selection: the selection moves up with its entry
    EXPECT_EQ(shownSelection(), 1);
    list.removeEntry(1); // the selected entry: nothing is selected
    EXPECT_EQ(shownSelection(), -1);

    list.setSelectedIndex(0);
    list.setEntries({"ONE", "TWO"});
    EXPECT_EQ(shownSelection(), -1);
    EXPECT_EQ(takeEvents(), (Events{"click 1", "click -1", "click 2", "click 0"}));
}

TEST_F(ListBoxTest, ClicksAndArrowKeysRunTheClickHandler)
{
    click(entry(0));
    click(entry(0)); // the selected entry again
    click(entry(2));
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down); // already the last: no selection is made
    EXPECT_EQ(takeEvents(), (Events{"click 0", "click 0", "click 2", "click 1", "click 2"}));
    EXPECT_EQ(list.selectedIndex(), 2);
    EXPECT_EQ(shownSelection(), 2);
}

TEST_F(ListBoxTest, TheUserCannotClearTheSelectionOrMoveApartFromIt)
{
    click(entry(1));
    click(entry(1), Qt::LeftButton, Qt::ControlModifier); // would deselect in Qt's own list
    EXPECT_EQ(shownSelection(), 1);
    click(QPoint(20, 200)); // below the last entry
    EXPECT_EQ(shownSelection(), 1);
    click(entry(0), Qt::RightButton);
    EXPECT_EQ(shownSelection(), 1);
    EXPECT_EQ(takeEvents(), (Events{"click 1", "click 1"}));

    QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier); // would move the current row only
    EXPECT_EQ(takeEvents(), Events{"click 2"});
    EXPECT_EQ(shownSelection(), 2);
}

TEST_F(ListBoxTest, ADoubleClickSelectsFirstThenRunsTheDoubleClickHandler)
{
    list.setSelectedIndex(0);
    takeEvents();
    doubleClick(entry(2));
    const Events events = takeEvents();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), "click 2");
    EXPECT_EQ(events.back(), "double 2");
    for (std::size_t i = 1; i + 1 < events.size(); ++i)
        EXPECT_EQ(events[i], "click 2");

    doubleClick(entry(1), Qt::RightButton);
    EXPECT_EQ(takeEvents(), Events{});
}

TEST_F(ListBoxTest, HidingStopsDrawingButKeepsTheListAndItsFocus)
{
    QApplication::setActiveWindow(&window);
    view->setFocus();
    ASSERT_TRUE(view->hasFocus());

    list.hide();
    EXPECT_FALSE(view->updatesEnabled());
    list.setSelectedIndex(2);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->hasFocus());

    list.show();
    EXPECT_TRUE(view->updatesEnabled());
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(shownSelection(), 2);
}

// Of the lists in a window, the one with the keyboard focus shows where the
// arrow keys act: its selected entry in the selection colour, its current
// entry framed even before anything is selected and however the focus came
// (here not by Tab); a list without the focus shows its selection muted.
TEST_F(ListBoxTest, TheEntryWithTheKeyboardFocusIsMarked)
{
    auto* other = new QLineEdit(&window);
    other->show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus(Qt::MouseFocusReason);
    const auto drawn = [&](int row) {
        return view->viewport()->grab(view->visualRect(view->model()->index(row, 0))).toImage();
    };
    const QImage unfocused = drawn(0);

    view->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(view->currentIndex().row(), 0); // Qt's own choice as the list takes the focus
    EXPECT_EQ(shownSelection(), -1);
    EXPECT_NE(drawn(0), unfocused);

    // Whether the selected entry is drawn in a colour, taken right of its
    // text; styles shade a selection a little.
    list.setSelectedIndex(1);
    const auto drawnIn = [&](const QColor& expected) {
        const QImage row = drawn(1);
        const QColor seen = row.pixelColor(row.width() - 4, row.height() / 2);
        return std::abs(seen.red() - expected.red()) + std::abs(seen.green() - expected.green())
                   + std::abs(seen.blue() - expected.blue())
               <= 12;
    };
    const QColor selection = view->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor background = view->palette().color(QPalette::Active, QPalette::Base);
    EXPECT_TRUE(drawnIn(selection));
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(drawnIn(selection));
    EXPECT_FALSE(drawnIn(background));
}

} // namespace tavrendel
