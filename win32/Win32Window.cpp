/*
 * Builds the main window with one child control per entry of places, sized for the window's DPI,
 * and a table of accelerator keys. It creates control adapters on the child HWNDs, hands them to
 * Editor and runs Form_Load. The static procedure finds the object through the pointer stored at
 * WM_NCCREATE and calls handle. handle turns WM_COMMAND into editor calls through command and
 * passes DPI changes to layOut. The order of construction matters: the controls must exist before
 * layOut positions them and before the adapters look them up with GetDlgItem.
 */
#include "win32/Win32Window.h"

#include "commands/Commands.h"
#include "commands/KeyCommands.h"
#include "commands/KeytableCommands.h"
#include "win32/Text16.h"

#include <shlwapi.h>

namespace tavrendel {

namespace win32 {

namespace {

// The window's client area at 96 DPI, and every control's place in it, as
// the Qt window has them (there in twips, 15 to a pixel).
constexpr int clientWidth = 5415 / 15;
// Integer division: 5415 / 15 gives 361 and 6390 / 15 gives 426, the sizes that layOut scales.
constexpr int clientHeight = 6390 / 15;

// One child window each: id becomes the control id, and layOut divides the twips by 15 before
// scaling them.
struct Place {
    ControlId id;
    const wchar_t* kind;
    const wchar_t* caption;
    DWORD style;
    int left, top, width, height; // twips
};

constexpr DWORD buttonStyle = WS_TABSTOP | BS_PUSHBUTTON;
// LBS_NOTIFY makes the lists send the LBN_SELCHANGE and LBN_DBLCLK that command forwards;
// LBS_NOINTEGRALHEIGHT keeps their exact height instead of rounding it to whole rows.
constexpr DWORD listStyle = WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;

// In the order of Tab, which is the order the Qt window makes them in.
constexpr Place places[] = {
    {label1, L"STATIC", L"File:", SS_LEFT | SS_NOPREFIX, 120, 165, 375, 255},
    {gxtFilename, L"EDIT", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 480, 120, 4815, 285},
    {loadgxt, L"BUTTON", L"Load", buttonStyle, 3720, 480, 735, 300},
    {savegxt, L"BUTTON", L"Save", buttonStyle, 4560, 480, 735, 300},
    // The labels above the lists have room to their right, and take it.
    {label2, L"STATIC", L"Key tables:", SS_LEFT | SS_NOPREFIX, 120, 630, 1500, 255},
    {label3, L"STATIC", L"Keys:", SS_LEFT | SS_NOPREFIX, 2760, 630, 1500, 255},
    {keytables, L"LISTBOX", L"", listStyle, 120, 960, 2535, 3375},
    {keys, L"LISTBOX", L"", listStyle, 2760, 960, 2535, 3375},
    {addKeytable, L"BUTTON", L"Add", buttonStyle, 120, 4440, 855, 300},
    {renameKeytable, L"BUTTON", L"Rename", buttonStyle, 960, 4440, 855, 300},
    {removeKeytable, L"BUTTON", L"Remove", buttonStyle, 1800, 4440, 855, 300},
    {addKey, L"BUTTON", L"Add", buttonStyle, 2760, 4440, 855, 300},
    {renameKey, L"BUTTON", L"Rename", buttonStyle, 3600, 4440, 855, 300},
    {removeKey, L"BUTTON", L"Remove", buttonStyle, 4440, 4440, 855, 300},
    {keyText, L"EDIT", L"",
     WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_NOHIDESEL, 120, 4920,
     5175, 975},
    {clearText, L"BUTTON", L"Clear", buttonStyle, 120, 6000, 855, 300},
    {applyText, L"BUTTON", L"Apply", buttonStyle, 4440, 6000, 855, 300},
};

// The keys of the window, which work wherever its focus is and not while a
// dialog is open over it.
enum KeyCommand : WORD { saveKey = 2001, findKey, findNextKey, renameInListKey };

// There is no sizing border or maximize box, so the size is fixed. layOut has to give
// AdjustWindowRectExForDpi this same style.
constexpr DWORD windowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// MulDiv rounds: 361 at 144 DPI is 541.5, which becomes 542.
int scaled(int pixels, UINT dpi)
{
    return MulDiv(pixels, int(dpi), USER_DEFAULT_SCREEN_DPI);
}

} // namespace

Win32Window::Win32Window(const std::string& commandLine)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClassInfo{};
    windowClassInfo.cbSize = sizeof windowClassInfo;
    windowClassInfo.lpfnWndProc = procedure;
    windowClassInfo.hInstance = instance;
    windowClassInfo.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClassInfo.hIconSm =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                      GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClassInfo.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    // Colour constants plus one are how a class asks for a system colour's brush.
    windowClassInfo.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClassInfo.lpszClassName = windowClass;
    RegisterClassExW(&windowClassInfo);

    // this travels as the creation parameter so that procedure binds the object at WM_NCCREATE.
    // The size given here is provisional until layOut, and without WS_VISIBLE the window stays
    // hidden until show.
    window_ = CreateWindowExW(0, windowClass, L"Tavrendel v1.0 by Ossiber", windowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              clientWidth, clientHeight, nullptr, nullptr, instance, this);
    createControls();
    layOut(GetDpiForWindow(window_));
    // The shell's autocompletion needs COM, which main initializes before constructing the window.
    SHAutoComplete(GetDlgItem(window_, gxtFilename), SHACF_FILESYSTEM);

    ACCEL accelerators[] = {
        {FCONTROL | FVIRTKEY, 'S', saveKey},
        {FCONTROL | FVIRTKEY, 'F', findKey},
        {FVIRTKEY, VK_F3, findNextKey},
        {FVIRTKEY, VK_F2, renameInListKey},
    };
    keys_ = CreateAcceleratorTableW(accelerators, int(std::size(accelerators)));

    filenameBox_ = std::make_unique<Win32LineBox>(GetDlgItem(window_, gxtFilename));
    keytablesBox_ = std::make_unique<Win32ListBox>(GetDlgItem(window_, keytables));
    keysBox_ = std::make_unique<Win32ListBox>(GetDlgItem(window_, keys));
    keyTextBox_ = std::make_unique<Win32KeyTextBox>(GetDlgItem(window_, keyText));
    dialogs_ = std::make_unique<Win32Dialogs>(window_);
    // Editor keeps references to the adapters. editor_ is declared last, so it is destroyed before
    // them.
    editor_ = std::make_unique<Editor>(
        Editor::Controls{*filenameBox_, *keytablesBox_, *keysBox_, *keyTextBox_, *dialogs_}, commandLine);
    connectEvents(*editor_, *keytablesBox_, *keysBox_);
    // Form_Load may load an archive and report an error; messageBox shows the window first if it
    // is still hidden.
    editor_->Form_Load();
}

Win32Window::~Win32Window()
{
    // Null once WM_DESTROY has run, so the window is never destroyed twice.
    if (window_)
        DestroyWindow(window_);
    if (keys_)
        DestroyAcceleratorTable(keys_);
    // Deleted after the window and its controls, which use the font until they are gone.
    if (font_)
        DeleteObject(font_);
}

void Win32Window::show(int how)
{
    ShowWindow(window_, how);
    UpdateWindow(window_);
    SetFocus(GetDlgItem(window_, gxtFilename));
}

int Win32Window::run()
{
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Accelerators come first, so Ctrl+S and the other keys work in any control. They arrive
        // as WM_COMMAND with the KeyCommand ids.
        if (TranslateAcceleratorW(window_, keys_, &message))
            continue;
        // Gives the window dialog keyboard handling: Tab between controls, and Enter as an IDOK
        // command.
        if (IsDialogMessageW(window_, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The wParam of WM_QUIT, which is 0 as posted by PostQuitMessage(0).
    return int(message.wParam);
}

void Win32Window::createControls()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // Creation order sets the Tab order. The controls are made with zero size, and layOut places
    // them. For a child window, the HMENU argument carries the control id.
    for (const Place& place : places)
        CreateWindowExW(0, place.kind, place.caption, WS_CHILD | WS_VISIBLE | place.style, 0, 0, 0, 0, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(place.id)), instance, nullptr);
}

void Win32Window::layOut(UINT dpi)
{
    // The client size is scaled first and then grown to the outer frame: at 96 DPI the client is
    // 361 × 426.
    RECT frame{0, 0, scaled(clientWidth, dpi), scaled(clientHeight, dpi)};
    AdjustWindowRectExForDpi(&frame, windowStyle, FALSE, 0, dpi);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // The system's font for messages, at this DPI.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
    // The new font is created before the old one is deleted, because the controls keep using the
    // old one until WM_SETFONT replaces it.
    const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    for (const Place& place : places) {
        const HWND control = GetDlgItem(window_, place.id);
        // Example: a left of 480 twips is 32 pixels, and 48 at 144 DPI.
        SetWindowPos(control, nullptr, scaled(place.left / 15, dpi), scaled(place.top / 15, dpi),
                     scaled(place.width / 15, dpi), scaled(place.height / 15, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(control, WM_SETFONT, WPARAM(font), TRUE);
    }
    if (font_)
        DeleteObject(font_);
    font_ = font;
}

LRESULT CALLBACK Win32Window::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages arriving before WM_NCCREATE find no pointer and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Window::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: command(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_DPICHANGED: {
        // Only the suggested position is used; layOut derives the size from the new DPI in the
        // high word of wParam.
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        layOut(HIWORD(wParam));
        return 0;
    }
    case WM_CLOSE: DestroyWindow(window_); return 0;
    case WM_DESTROY:
        // Cleared so that the destructor does not destroy the window again.
        window_ = nullptr;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32Window::command(int id, int notification)
{
    Editor& e = *editor_;
    // Read once, for the IDOK and F2 cases, which depend on the control that has focus.
    const HWND focus = GetFocus();
    switch (id) {
    case loadgxt: e.Loadgxt_Click(); break;
    case savegxt:
    case saveKey: e.Savegxt_Click(); break;
    case findKey: e.findKey_Click(); break;
    case findNextKey: e.findNext_Click(); break;
    case addKeytable: addKeytable_Click(e); break;
    case renameKeytable: renameKeytable_Click(e); break;
    case removeKeytable: removeKeytable_Click(e); break;
    case addKey: addKey_Click(e); break;
    case renameKey: renameKey_Click(e); break;
    case removeKey: removeKey_Click(e); break;
    case clearText: e.clearText_Click(); break;
    case applyText: e.applyText_Click(); break;
    // Enter in a box of the window: it loads when it is pressed in the File box.
    case IDOK:
        if (focus == GetDlgItem(window_, gxtFilename))
            e.Loadgxt_Click();
        break;
    // F2 renames in the list that has the focus, as a double-click does.
    case renameInListKey:
        if (focus == keytablesBox_->handle())
            keytablesBox_->userDoubleClicked();
        else if (focus == keysBox_->handle())
            keysBox_->userDoubleClicked();
        break;
    case keytables:
    case keys: {
        // A list's notification code rides in the high word of wParam, passed in as notification.
        Win32ListBox& list = id == keytables ? *keytablesBox_ : *keysBox_;
        if (notification == LBN_SELCHANGE)
            list.userSelected();
        else if (notification == LBN_DBLCLK)
            list.userDoubleClicked();
        break;
    }
    }
}

} // namespace win32

} // namespace tavrendel
