#pragma once

#include "editor/Controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tavrendel {

// The ListBox contract, run against every list box of the program: the Qt
// window's, the Windows window's and the double that drives the editor in
// the core's tests. What those tests prove of the editor holds in a window
// only while every list box keeps the contract alike. A test file
// instantiates the suite with its own list boxes: each type holds one as
// `list`.
namespace listboxcontract {

// A list of three entries whose click handler records the selected index
// it saw.
template<typename Made>
class ListBoxContract : public ::testing::Test {
protected:
    ListBoxContract()
    {
        list.clicked = [this] { clicks.push_back(list.selectedIndex()); };
        list.setEntries({"ALPHA", "BETA", "GAMMA"});
    }

    std::vector<std::string> entries() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list.count(); ++i)
            texts.push_back(list.entryText(i));
        return texts;
    }

    std::vector<int> takeClicks() { return std::exchange(clicks, {}); }

    Made made;
    ListBox& list = made.list;
    std::vector<int> clicks;
};

using Texts = std::vector<std::string>;
using Clicks = std::vector<int>;

TYPED_TEST_SUITE_P(ListBoxContract);

TYPED_TEST_P(ListBoxContract, EntriesAreAppendedReadAndReplacedWithoutAHandler)
{
    ListBox& list = this->list;
    EXPECT_EQ(this->entries(), (Texts{"ALPHA", "BETA", "GAMMA"}));
    EXPECT_EQ(list.selectedIndex(), -1);

    list.append("DELTA");
    list.setEntryText(1, "ZETA");
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(this->entries(), (Texts{"ALPHA", "ZETA", "GAMMA", "DELTA"}));

    list.clear();
    EXPECT_EQ(list.count(), 0);
    list.append("OMEGA");
    EXPECT_EQ(this->entries(), Texts{"OMEGA"});
    EXPECT_EQ(this->takeClicks(), Clicks{});
}

// Setting the selected index runs the click handler before it returns, with
// the new index already in place; also for the index already selected and
// for none. The commands refresh the key list and the text box through it.
TYPED_TEST_P(ListBoxContract, SettingTheSelectionRunsTheClickHandlerEveryTime)
{
    ListBox& list = this->list;
    list.setSelectedIndex(1);
    EXPECT_EQ(this->takeClicks(), Clicks{1});
    list.setSelectedIndex(1);
    list.setSelectedIndex(2);
    list.setSelectedIndex(-1);
    EXPECT_EQ(this->takeClicks(), (Clicks{1, 2, -1}));
    EXPECT_EQ(list.selectedIndex(), -1);

    list.setSelectedIndex(-1);
    EXPECT_EQ(this->takeClicks(), Clicks{-1});
}

// A removed entry takes its selection with it; a selection after it moves up
// with its entry. No handler runs: the command that removes selects next.
TYPED_TEST_P(ListBoxContract, RemovingAnEntryKeepsTheSelectionOnItsEntry)
{
    const struct {
        int selected;
        int removed;
        int selectedAfter;
        Texts remaining;
    } cases[] = {
        {2, 0, 1, {"BETA", "GAMMA"}},  {1, 1, -1, {"ALPHA", "GAMMA"}},  {0, 2, 0, {"ALPHA", "BETA"}},
        {2, 2, -1, {"ALPHA", "BETA"}}, {-1, 1, -1, {"ALPHA", "GAMMA"}},
    };
    ListBox& list = this->list;
    for (const auto& c : cases) {
        SCOPED_TRACE("selected " + std::to_string(c.selected) + ", removed " + std::to_string(c.removed));
        list.setEntries({"ALPHA", "BETA", "GAMMA"});
        list.setSelectedIndex(c.selected);
        this->takeClicks();

        list.removeEntry(c.removed);

        EXPECT_EQ(list.selectedIndex(), c.selectedAfter);
        EXPECT_EQ(this->entries(), c.remaining);
        EXPECT_EQ(this->takeClicks(), Clicks{});
    }
}

TYPED_TEST_P(ListBoxContract, RefillingOrClearingSelectsNothingWithoutAHandler)
{
    ListBox& list = this->list;
    list.setSelectedIndex(2);
    list.setEntries({"ONE", "TWO"});
    EXPECT_EQ(list.selectedIndex(), -1);
    EXPECT_EQ(this->entries(), (Texts{"ONE", "TWO"}));

    list.setSelectedIndex(0);
    list.clear();
    EXPECT_EQ(list.selectedIndex(), -1);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(this->takeClicks(), (Clicks{2, 0}));
}

// An index that names no entry is a fault of the caller: refused, with
// nothing changed and no handler run, never taken as another entry or none.
TYPED_TEST_P(ListBoxContract, AnIndexThatNamesNoEntryIsRefused)
{
    ListBox& list = this->list;
    const struct {
        const char* call;
        std::function<void()> run;
    } cases[] = {
        {"removeEntry(3)", [&] { list.removeEntry(3); }},
        {"removeEntry(-1)", [&] { list.removeEntry(-1); }},
        {"entryText(3)", [&] { list.entryText(3); }},
        {"entryText(-1)", [&] { list.entryText(-1); }},
        {"setEntryText(3)", [&] { list.setEntryText(3, "X"); }},
        {"setEntryText(-1)", [&] { list.setEntryText(-1, "X"); }},
        {"setSelectedIndex(3)", [&] { list.setSelectedIndex(3); }},
        {"setSelectedIndex(-2)", [&] { list.setSelectedIndex(-2); }},
    };
    list.setSelectedIndex(1);
    this->takeClicks();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_THROW(c.run(), std::out_of_range);
        EXPECT_EQ(this->entries(), (Texts{"ALPHA", "BETA", "GAMMA"}));
        EXPECT_EQ(list.selectedIndex(), 1);
        EXPECT_EQ(this->takeClicks(), Clicks{});
    }

    list.clear();
    EXPECT_THROW(list.setSelectedIndex(0), std::out_of_range);
    EXPECT_THROW(list.removeEntry(0), std::out_of_range);
    EXPECT_EQ(this->takeClicks(), Clicks{});
}

// A command that moves an entry step by step hides its list first: every
// operation goes on working as before, handlers included, and the list reads
// the same once shown again.
TYPED_TEST_P(ListBoxContract, AHiddenListKeepsWorking)
{
    ListBox& list = this->list;
    list.setSelectedIndex(0);
    list.hide();
    list.setEntryText(0, "BETA");
    list.setEntryText(1, "ALPHA");
    list.setSelectedIndex(1);
    list.append("DELTA");
    list.removeEntry(2);
    EXPECT_EQ(this->entries(), (Texts{"BETA", "ALPHA", "DELTA"}));
    EXPECT_EQ(list.selectedIndex(), 1);

    list.show();
    EXPECT_EQ(this->entries(), (Texts{"BETA", "ALPHA", "DELTA"}));
    EXPECT_EQ(list.selectedIndex(), 1);
    EXPECT_EQ(this->takeClicks(), (Clicks{0, 1}));
}

REGISTER_TYPED_TEST_SUITE_P(ListBoxContract, EntriesAreAppendedReadAndReplacedWithoutAHandler,
                            SettingTheSelectionRunsTheClickHandlerEveryTime, RemovingAnEntryKeepsTheSelectionOnItsEntry,
                            RefillingOrClearingSelectsNothingWithoutAHandler, AnIndexThatNamesNoEntryIsRefused,
                            AHiddenListKeepsWorking);

} // namespace listboxcontract

} // namespace tavrendel
