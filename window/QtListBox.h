#pragma once

#include "editor/Controls.h"
#include "window/ListBoxView.h"

#include <string>
#include <vector>

namespace tavrendel {

class ListBoxModel;

// A ListBox over a ListBoxView. The selection that the editor sees is kept
// here and the view only mirrors it, so nothing the program does to the
// entries runs a handler through Qt's signals: ListBox::setSelectedIndex runs
// the click handler itself, also when the index does not change. A selection
// by the user, with the mouse or the keyboard, runs the click handler once;
// a double-click selects first and then runs the double-click handler.
//
// While the list is hidden, changes of entry texts and of the selection are
// kept here and handed to the view once, when the list is shown again: a
// key that moves through 3000 places would otherwise make the view lay out
// all its rows again on each step.
class QtListBox : public ListBox {
public:
    explicit QtListBox(ListBoxView* view);

    void append(const std::string& text) override;
    void clear() override;
    void setEntries(std::vector<std::string> texts) override;
    void removeEntry(int index) override;
    std::string entryText(int index) const override;
    void setEntryText(int index, const std::string& text) override;
    int count() const override;
    int selectedIndex() const override;
    void hide() override;
    void show() override;

protected:
    void selectEntry(int index) override;

private:
    void userSelected(int index);
    void mirrorSelection();
    // Hands what changed while the list was hidden to the view.
    void catchUp();

    ListBoxView* view_;
    ListBoxModel* model_;
    int selected_ = -1;
    bool programmatic_ = false;
    bool hidden_ = false;
    int changedFirst_ = -1; // rows whose text changed while hidden, or -1
    int changedLast_ = -1;
    bool selectionChanged_ = false;
};

} // namespace tavrendel
