#pragma once

#include <string>
#include <string_view>

// The program speaks UTF-8 and Windows UTF-16: the one conversion between
// them, at every call of the system that takes or gives a text or a name,
// for files/ and for the window alike. Text that is not valid UTF-8 (or
// UTF-16) gives U+FFFD where it breaks, as the system converts it.
namespace tavrendel {

std::wstring toUtf16(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

} // namespace tavrendel
