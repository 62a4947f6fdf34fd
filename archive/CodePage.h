#pragma once

#include "archive/Result.h"

#include <optional>
#include <string>
#include <string_view>

// The archive's characters are single bytes of Windows-1252. The five bytes
// that page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the
// control characters U+0081, U+008D, U+008F, U+0090 and U+009D, so that every
// byte maps to exactly one character and back.
//
// The window and its dialogs speak UTF-8; the store speaks the code page.
// These functions are the one bridge between the two.
namespace codepage {

char32_t toUnicode(unsigned char byte);

// The byte for a character, or nothing when the page cannot hold it.
std::optional<unsigned char> fromUnicode(char32_t ch);

// Code page bytes to UTF-8; every byte, NUL included, gives one character.
std::string toUtf8(std::string_view bytes);

// UTF-8 to characters. A malformed sequence gives U+FFFD, which the page
// cannot hold, so it is refused rather than changed silently.
std::u32string decodeUtf8(std::string_view utf8);
std::string encodeUtf8(std::u32string_view text);

// Characters to code page bytes. Fails when a character cannot be stored,
// with the first such character, as UTF-8, for its message.
Result<std::string> fromUnicode(std::u32string_view text);
Result<std::string> fromUtf8(std::string_view utf8);

// Upper case by the page's own letters: a-z, the accented lower-case letters
// à..þ (but ÷) and š, œ, ž, ÿ become their capitals; ß, µ, ª and º stay.
unsigned char upperCase(unsigned char byte);
std::string upperCase(std::string_view bytes);

} // namespace codepage
