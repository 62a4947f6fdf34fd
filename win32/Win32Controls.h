#pragma once

#include "editor/Controls.h"

#include <string>
#include <vector>

#include <windows.h>

namespace tavrendel {

// The control interfaces of the editor on the system's own controls: a list
// box (LISTBOX), the File box (a single-line EDIT), the key text box (a
// multi-line EDIT) and the dialogs. Each control keeps the contract of its
// interface as the Qt window's does; a program that drives the window from
// outside uses the controls' own messages (LB_GETTEXT, WM_SETTEXT,
// BM_CLICK).
namespace win32 {

// A LISTBOX with LBS_NOTIFY, neither sorted nor with several selections.
// The window forwards its notifications: LBN_SELCHANGE (a selection by the
// user) to clicked, LBN_DBLCLK to doubleClicked.
class Win32ListBox : public ListBox {
public:
    explicit Win32ListBox(HWND list) : list_(list) {}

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

    HWND handle() const { return list_; }
    // The window calls these with the list's notifications.
    void userSelected();
    void userDoubleClicked();

protected:
    void selectEntry(int index) override;

private:
    HWND list_;
};

// A single-line EDIT: the File box.
class Win32LineBox : public TextBox {
public:
    explicit Win32LineBox(HWND edit) : edit_(edit) {}
    std::string text() const override;
    void setText(const std::string& text) override;

private:
    HWND edit_;
};

// The key text box: a multi-line EDIT that shows a text in the shown form
// of archive/TextEscapes.h (CR LF a line break, TAB a tab, every other
// control character and undefined byte as ⟦HH⟧), and reads back every line
// break, typed or shown, as CR LF and every escape as its character. The
// EDIT itself breaks its lines with CR LF.
class Win32KeyTextBox : public TextBox {
public:
    explicit Win32KeyTextBox(HWND edit) : edit_(edit) {}
    std::string text() const override;
    void setText(const std::string& text) override;

    // The shown form of a text as the EDIT holds it, and back.
    static std::wstring toDisplay(const std::string& text);
    static std::string fromDisplay(const std::wstring& shown);

private:
    HWND edit_;
};

// The message box and the input box of the convention, modal over the
// window that owns them.
class Win32Dialogs : public Dialogs {
public:
    explicit Win32Dialogs(HWND owner) : owner_(owner) {}
    void messageBox(const std::string& prompt, const std::string& title) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultAnswer) override;

private:
    HWND owner_;
};

} // namespace win32

} // namespace tavrendel
