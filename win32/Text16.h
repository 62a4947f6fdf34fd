#pragma once

#include "files/windows/Utf16.h"

#include <string>
#include <string_view>

#include <windows.h>

namespace tavrendel {

// The editor speaks UTF-8 and the system UTF-16: the conversion of files/,
// at every call of the system that takes or gives a text.
namespace win32 {

using tavrendel::toUtf16;
using tavrendel::toUtf8;

// The text of a window or control.
std::string windowText(HWND window);
void setWindowText(HWND window, std::string_view utf8);

} // namespace win32

} // namespace tavrendel
