#pragma once

#include <string>
#include <string_view>

#include <windows.h>

namespace tavrendel {

// The editor speaks UTF-8 and the system UTF-16: the one conversion between
// them, at every call of the system that takes or gives a text.
namespace win32 {

std::wstring toUtf16(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

// The text of a window or control.
std::string windowText(HWND window);
void setWindowText(HWND window, std::string_view utf8);

} // namespace win32

} // namespace tavrendel
