#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrendel {

// The few things the editor needs of its controls. The Qt window implements
// them with widgets; tests implement them with plain data. All texts crossing
// these interfaces are UTF-8.

// A single-selection list box whose entry i stands for slot i + 1. Every
// implementation keeps this contract alike, down to the indices it refuses:
// an index that names no entry (other than -1, none, as the selected index)
// is a fault of the caller, so the list throws std::out_of_range and changes
// nothing, rather than acting on some other entry or none.
class ListBox {
public:
    virtual ~ListBox() = default;

    virtual void append(const std::string& text) = 0;
    virtual void clear() = 0;
    // The same as clear() followed by append() of each text, in one go.
    virtual void setEntries(std::vector<std::string> texts) = 0;
    // Removes entry i; a selection of that entry becomes none, a selection
    // after it moves up with its entry. No click handler runs.
    virtual void removeEntry(int index) = 0;
    virtual std::string entryText(int index) const = 0;
    virtual void setEntryText(int index, const std::string& text) = 0;
    virtual int count() const = 0;
    virtual int selectedIndex() const = 0;
    virtual void hide() = 0;
    virtual void show() = 0;

    // Selects entry index (-1: none) and runs the click handler at once,
    // also when that entry was selected already.
    void setSelectedIndex(int index)
    {
        if (index != -1)
            checkEntry(index);
        selectEntry(index);
        if (clicked)
            clicked();
    }

    // Set by the editor; an implementation runs them when the user selects
    // an entry (mouse or keyboard) or double-clicks one.
    std::function<void()> clicked;
    std::function<void()> doubleClicked;

protected:
    // Moves the selection, to an entry or -1, without running any handler.
    virtual void selectEntry(int index) = 0;

    // Throws std::out_of_range unless index names an entry.
    void checkEntry(int index) const
    {
        if (index < 0 || index >= count())
            throw std::out_of_range("list entry " + std::to_string(index) + " of " + std::to_string(count()));
    }
};

class TextBox {
public:
    virtual ~TextBox() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
};

// Modal dialogs.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box with an exclamation icon and a single OK button.
    virtual void messageBox(const std::string& prompt, const std::string& title) = 0;
    // An input box; returns the answer, or "" when the user cancels.
    virtual std::string inputBox(const std::string& prompt, const std::string& title,
                                 const std::string& defaultAnswer) = 0;
};

} // namespace tavrendel
