#include "support/FakeControls.h"
#include "support/ListBoxContract.h"
#include "window/QtListBox.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace tavrendel {

// The ListBox contract (support/ListBoxContract.h) against the window's
// QtListBox over a real view, and against the double that drives the editor
// in the core's tests.
namespace {

struct DoubleList {
    FakeListBox list;
};

struct QtList {
    QtList()
    {
        view->setGeometry(0, 0, 160, 220);
        window.resize(200, 240);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    ListBoxView* view = new ListBoxView(&window);
    QtListBox list{view};
};

struct ListName {
    template<typename Made>
    static std::string GetName(int)
    {
        return std::is_same_v<Made, QtList> ? "QtListBox" : "FakeListBox";
    }
};

using ListBoxes = ::testing::Types<DoubleList, QtList>;

} // namespace

namespace listboxcontract {
INSTANTIATE_TYPED_TEST_SUITE_P(Window, ListBoxContract, ListBoxes, ListName);
} // namespace listboxcontract

} // namespace tavrendel
