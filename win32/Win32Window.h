#pragma once

#include "editor/Editor.h"
#include "win32/Win32Controls.h"

#include <memory>
#include <string>

#include <windows.h>

namespace tavrendel {

// The editor's window on the system's own controls: the caption, the fixed
// client area of 361 × 426 at 96 DPI, scaled for the monitor it stands on,
// every control at the place the Qt window gives it, the icon, and the same
// keyboard: Ctrl+S saves, Ctrl+F finds, F3 finds the next, F2 renames in
// the list that has the focus, Enter in the File box loads, Tab goes round
// the controls in the order they stand. The controls carry the names of the
// Qt window's controls as their window names' ids (ControlId), so that a
// program that drives the window finds each one.
namespace win32 {

enum ControlId : int {
    label1 = 1001,
    gxtFilename,
    loadgxt,
    savegxt,
    label2,
    label3,
    keytables,
    keys,
    addKeytable,
    renameKeytable,
    removeKeytable,
    addKey,
    renameKey,
    removeKey,
    keyText,
    clearText,
    applyText,
};

// The window class, by which a program that drives the window finds it.
constexpr const wchar_t* windowClass = L"TavrendelEditor";

class Win32Window {
public:
    // Makes the window, hidden, and its editor, and runs start-up (which
    // loads the archive of the command line).
    explicit Win32Window(const std::string& commandLine);
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;
    ~Win32Window();

    HWND handle() const { return window_; }
    void show(int how);
    // Runs the window's messages until it closes: the exit status.
    int run();

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    // Places every control and sets the font for the window's DPI.
    void layOut(UINT dpi);
    void command(int id, int notification);

    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    HACCEL keys_ = nullptr;
    std::unique_ptr<Win32LineBox> filenameBox_;
    std::unique_ptr<Win32ListBox> keytablesBox_;
    std::unique_ptr<Win32ListBox> keysBox_;
    std::unique_ptr<Win32KeyTextBox> keyTextBox_;
    std::unique_ptr<Win32Dialogs> dialogs_;
    std::unique_ptr<Editor> editor_;
};

} // namespace win32

} // namespace tavrendel
