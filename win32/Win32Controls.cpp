/*
 * Adapts native list boxes, edit controls and dialogs to the editor's control interfaces,
 * converting between UTF-8 strings and UTF-16 messages. Each list box method sends LB_ messages to
 * one HWND. removeEntry and setEntryText save the selection around their edits and restore it
 * afterwards. The key text box passes its text through the shown form of the textescapes functions
 * and through CR LF line breaks. The input box builds a dialog template word by word in memory and
 * runs it modally. It hands an InputBoxState pointer through WM_INITDIALOG, so that the dialog
 * procedure can return the typed answer.
 */
#include "win32/Win32Controls.h"

#include "archive/TextEscapes.h"
#include "win32/Text16.h"

#include <cstdint>

namespace tavrendel {

namespace win32 {

void Win32ListBox::append(const std::string& text)
{
    // The temporary UTF-16 string lives until the end of the full expression, so it outlasts the
    // synchronous SendMessageW that reads it.
    SendMessageW(list_, LB_ADDSTRING, 0, LPARAM(toUtf16(text).c_str()));
}

void Win32ListBox::clear()
{
    SendMessageW(list_, LB_RESETCONTENT, 0, 0);
}

// Without drawing in between, so that a long list is filled in one go.
void Win32ListBox::setEntries(std::vector<std::string> texts)
{
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    // Reserves room for all the items up front, estimating 16 bytes of string storage per entry:
    // 1000 entries ask for 16000 bytes.
    SendMessageW(list_, LB_INITSTORAGE, WPARAM(texts.size()), LPARAM(texts.size() * 16));
    for (const std::string& text : texts)
        append(text);
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    // Turning redraw back on does not repaint by itself, so this invalidation makes the whole list
    // repaint once with its new entries.
    InvalidateRect(list_, nullptr, TRUE);
}

void Win32ListBox::removeEntry(int index)
{
    checkEntry(index);
    // Read before the delete, because afterwards every entry past index has moved up one. With
    // entry 5 selected, removing 2 reselects 4, removing 5 clears the selection (-1), and removing
    // 7 leaves 5.
    const int selected = selectedIndex();
    SendMessageW(list_, LB_DELETESTRING, WPARAM(index), 0);
    // The list itself leaves a selection after the entry where it was, one
    // entry further down; the selection moves up with its entry instead.
    selectEntry(selected == index ? -1 : selected > index ? selected - 1 : selected);
}

std::string Win32ListBox::entryText(int index) const
{
    checkEntry(index);
    const LRESULT length = SendMessageW(list_, LB_GETTEXTLEN, WPARAM(index), 0);
    std::wstring text(std::size_t(length) + 1, L'\0');
    const LRESULT got = SendMessageW(list_, LB_GETTEXT, WPARAM(index), LPARAM(text.data()));
    // LB_GETTEXT returns the number of characters copied, without the terminator, so the resize
    // trims the extra slot; if it fails, the text is empty.
    text.resize(got == LB_ERR ? 0 : std::size_t(got));
    return toUtf8(text);
}

void Win32ListBox::setEntryText(int index, const std::string& text)
{
    checkEntry(index);
    // The delete and insert below lose both the selection and the scroll position, so both are
    // saved first.
    const int selected = selectedIndex();
    const int top = int(SendMessageW(list_, LB_GETTOPINDEX, 0, 0));
    // With redraw off, the moment between the delete and the insert is never painted.
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list_, LB_DELETESTRING, WPARAM(index), 0);
    // Inserting at the same index gives every other entry the same index it had before the pair of
    // calls.
    SendMessageW(list_, LB_INSERTSTRING, WPARAM(index), LPARAM(toUtf16(text).c_str()));
    selectEntry(selected);
    // Restores the first visible entry, so the list does not jump while an entry is renamed.
    SendMessageW(list_, LB_SETTOPINDEX, WPARAM(top), 0);
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
}

int Win32ListBox::count() const
{
    return int(SendMessageW(list_, LB_GETCOUNT, 0, 0));
}

int Win32ListBox::selectedIndex() const
{
    const LRESULT selected = SendMessageW(list_, LB_GETCURSEL, 0, 0);
    // Maps LB_GETCURSEL's LB_ERR, which it returns when nothing is selected, to the interface's
    // -1.
    return selected == LB_ERR ? -1 : int(selected);
}

void Win32ListBox::hide()
{
    ShowWindow(list_, SW_HIDE);
}

void Win32ListBox::show()
{
    // SW_SHOWNA shows the list without activating it, so focus and activation stay where they
    // were.
    ShowWindow(list_, SW_SHOWNA);
}

void Win32ListBox::selectEntry(int index)
{
    // LB_SETCURSEL sends no LBN_SELCHANGE, so a selection made from code never reaches clicked;
    // only userSelected does. An index of -1 clears the selection.
    SendMessageW(list_, LB_SETCURSEL, WPARAM(index), 0);
}

void Win32ListBox::userSelected()
{
    // A notification can arrive with nothing selected. The callback runs only when an entry is
    // selected and a callback has been set.
    if (selectedIndex() >= 0 && clicked)
        clicked();
}

void Win32ListBox::userDoubleClicked()
{
    if (selectedIndex() >= 0 && doubleClicked)
        doubleClicked();
}

std::string Win32LineBox::text() const
{
    return windowText(edit_);
}

void Win32LineBox::setText(const std::string& text)
{
    setWindowText(edit_, text);
}

std::wstring Win32KeyTextBox::toDisplay(const std::string& text)
{
    const std::string shown = textescapes::toShown(text);
    std::string lines;
    // The extra sixteenth is an estimate of room for the added CRs; it only saves reallocations.
    lines.reserve(shown.size() + shown.size() / 16);
    for (const char c : shown) {
        // Puts a CR before each LF of the shown form, as the EDIT breaks lines with CR LF: "a\nb"
        // becomes "a\r\nb".
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    return toUtf16(lines);
}

std::string Win32KeyTextBox::fromDisplay(const std::wstring& shown)
{
    return textescapes::fromTyped(toUtf8(shown));
}

std::string Win32KeyTextBox::text() const
{
    // The same read as windowText, but it keeps the wide text so that fromDisplay receives it
    // unconverted.
    std::wstring shown(std::size_t(GetWindowTextLengthW(edit_)) + 1, L'\0');
    shown.resize(std::size_t(GetWindowTextW(edit_, shown.data(), int(shown.size()))));
    return fromDisplay(shown);
}

void Win32KeyTextBox::setText(const std::string& text)
{
    SetWindowTextW(edit_, toDisplay(text).c_str());
}

void Win32Dialogs::messageBox(const std::string& prompt, const std::string& title)
{
    // An archive named on the command line is loaded as the window is made;
    // a message about it stands over the window, not before it.
    if (owner_ && !IsWindowVisible(owner_)) {
        ShowWindow(owner_, SW_SHOWNORMAL);
        // Paints the owner at once, so it is drawn before the modal loop of MessageBoxW starts.
        UpdateWindow(owner_);
    }
    // Passing the owner makes the box modal over it; a null owner gives a box that stands alone.
    MessageBoxW(owner_, toUtf16(prompt).c_str(), toUtf16(title).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

namespace {

// The input box: a dialog made from a template in memory, so that the
// system gives it what its dialogs do (Enter for OK, Escape for Cancel, Tab
// between the controls, its font scaled for the monitor).
class DialogTemplate {
public:
    // Builds the template as 16-bit words, the unit in which DLGTEMPLATE and its items are laid
    // out.
    void word(std::uint16_t value) { words_.push_back(value); }
    // Low word first: 0x12345678 is stored as 0x5678, then 0x1234.
    void dword(std::uint32_t value)
    {
        word(std::uint16_t(value & 0xFFFF));
        word(std::uint16_t(value >> 16));
    }
    // Writes the characters followed by a zero word, giving the null-terminated string the
    // template expects.
    void text(const wchar_t* value)
    {
        for (; *value; ++value)
            word(std::uint16_t(*value));
        word(0);
    }
    // Each item has to start on a 4-byte boundary; an even word count puts the next word at one.
    void alignToDword()
    {
        if (words_.size() % 2 != 0)
            word(0);
    }
    // One control of a predefined class (0x80 button, 0x81 edit, 0x82 static).
    void item(std::uint32_t style, short x, short y, short cx, short cy, std::uint16_t id, std::uint16_t atom,
              const wchar_t* caption)
    {
        alignToDword();
        // Every item gets WS_CHILD and WS_VISIBLE on top of its own style.
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);
        // The position and size are in dialog units, which the system scales with the dialog's
        // font.
        for (const short value : {x, y, cx, cy})
            word(std::uint16_t(value));
        word(id);
        // 0xFFFF marks the next word as a class atom rather than a class name.
        word(0xFFFF);
        word(atom);
        text(caption);
        // A zero count of creation data closes the item.
        word(0);
    }
    // The pointer points into words_, so it stays valid only while this object lives and nothing
    // more is appended.
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    std::vector<std::uint16_t> words_;
};

constexpr int answerId = 100;
constexpr int promptId = 101;

// Lives on inputBox's stack for the whole modal call; the dialog reaches it through DWLP_USER.
struct InputBoxState {
    std::wstring prompt;
    std::wstring answer;
};

INT_PTR CALLBACK inputBoxProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* state = reinterpret_cast<InputBoxState*>(lParam);
        // Stored on the dialog so that WM_COMMAND, which gets no lParam pointer, can find the
        // state.
        SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(state));
        SetDlgItemTextW(dialog, promptId, state->prompt.c_str());
        HWND answer = GetDlgItem(dialog, answerId);
        SetWindowTextW(answer, state->answer.c_str());
        // Selects the whole default answer, so typing replaces it.
        SendMessageW(answer, EM_SETSEL, 0, -1);
        // Centred over the window that owns it.
        if (HWND owner = GetWindow(dialog, GW_OWNER)) {
            RECT outer;
            RECT inner;
            GetWindowRect(owner, &outer);
            GetWindowRect(dialog, &inner);
            // Example: an owner from 100 to 500 and a dialog 200 wide give (600 - 200) / 2 = 200
            // as the left edge.
            SetWindowPos(dialog, nullptr, (outer.left + outer.right - (inner.right - inner.left)) / 2,
                         (outer.top + outer.bottom - (inner.bottom - inner.top)) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        SetFocus(answer);
        // FALSE tells the system that focus was set here; TRUE would move it to the first tab
        // stop.
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            auto* state = reinterpret_cast<InputBoxState*>(GetWindowLongPtrW(dialog, DWLP_USER));
            HWND answer = GetDlgItem(dialog, answerId);
            // The answer is read before EndDialog, while the edit control still exists.
            state->answer.assign(std::size_t(GetWindowTextLengthW(answer)) + 1, L'\0');
            state->answer.resize(std::size_t(GetWindowTextW(answer, state->answer.data(), int(state->answer.size()))));
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    // FALSE leaves every other message to the default dialog processing.
    return FALSE;
}

} // namespace

std::string Win32Dialogs::inputBox(const std::string& prompt, const std::string& title,
                                   const std::string& defaultAnswer)
{
    const std::wstring caption = toUtf16(title);
    DialogTemplate dialog;
    // DS_SHELLFONT makes the system read the point size and typeface that follow the caption.
    dialog.dword(DS_MODALFRAME | DS_SHELLFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    dialog.dword(0);
    // Has to equal the number of item calls below: four.
    dialog.word(4); // controls
    // x, y, width and height of the dialog, in dialog units.
    for (const short value : {0, 0, 232, 66})
        dialog.word(std::uint16_t(value));
    dialog.word(0); // no menu
    dialog.word(0); // the dialog class
    dialog.text(caption.c_str());
    // Point size of the font named next.
    dialog.word(8);
    dialog.text(L"MS Shell Dlg 2");
    dialog.item(SS_LEFT | SS_NOPREFIX, 7, 7, 218, 18, promptId, 0x82, L"");
    dialog.item(ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 27, 218, 12, answerId, 0x81, L"");
    dialog.item(BS_DEFPUSHBUTTON | WS_TABSTOP, 121, 45, 50, 14, IDOK, 0x80, L"OK");
    dialog.item(BS_PUSHBUTTON | WS_TABSTOP, 175, 45, 50, 14, IDCANCEL, 0x80, L"Cancel");
    InputBoxState state{toUtf16(prompt), toUtf16(defaultAnswer)};
    const INT_PTR result =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner_, inputBoxProcedure, LPARAM(&state));
    // Cancel or a failed dialog gives an empty string, the same as an empty answer.
    return result == IDOK ? toUtf8(state.answer) : std::string();
}

} // namespace win32

} // namespace tavrendel
