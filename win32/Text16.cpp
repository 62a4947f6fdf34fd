/*
 * Wraps the wide window-text calls so that callers read and write UTF-8.
 */
#include "win32/Text16.h"

namespace tavrendel {

namespace win32 {

std::string windowText(HWND window)
{
    // The extra character holds the terminator that GetWindowTextW writes, and the resize drops
    // it.
    std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return toUtf8(text);
}

void setWindowText(HWND window, std::string_view utf8)
{
    SetWindowTextW(window, toUtf16(utf8).c_str());
}

} // namespace win32

} // namespace tavrendel
