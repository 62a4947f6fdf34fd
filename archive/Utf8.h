#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrendel {

// UTF-8, the form in which the window, PO files and the text form hold
// text. This is the program's one decoder: it takes well-formed UTF-8 only,
// each character in its shortest form, no surrogate halves and nothing past
// U+10FFFF, so that every part of the program agrees on what a text says.
namespace utf8 {

// What decodeAt gives where no well-formed sequence starts: not a character.
constexpr char32_t notUtf8 = 0xFFFFFFFF;

struct Decoded {
    char32_t ch;        // the character, or notUtf8
    std::size_t length; // the bytes it takes; 1 for notUtf8
};

// The length of the sequence that a byte begins: 1 for ASCII, 2 to 4 for
// the lead bytes of well-formed UTF-8, 0 for a byte that begins none.
std::size_t sequenceLength(unsigned char lead);

// The character whose sequence starts at text[at], at < text.size().
Decoded decodeAt(std::string_view text, std::size_t at);

// Whether the whole text is well-formed UTF-8.
bool isValid(std::string_view text);

// The characters of a text. Each byte that does not begin a well-formed
// sequence gives U+FFFD, which no code page holds, so a text that is not
// UTF-8 is refused where it is stored rather than changed silently.
std::u32string decode(std::string_view text);

void append(std::string& out, char32_t ch);
std::string encode(std::u32string_view chars);

// A well-formed text in Unicode's composed form (NFC): é written as e and
// U+0301, as some systems write it, becomes the one character é. Text that
// is already composed comes back as it is.
std::string composed(std::string_view text);

} // namespace utf8

} // namespace tavrendel
