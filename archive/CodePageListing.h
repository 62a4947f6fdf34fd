#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>

namespace tavrendel {

// What the building of a page shares between the sources of its table
// (CodePageSources.cpp) and the table itself (CodePage.cpp).
namespace codepage {

// What a source says of each byte: its character, or nothing for an
// undefined byte, and the line of a mapping file that says so (0 for iconv).
struct Listing {
    std::array<std::optional<char32_t>, 256> characters;
    std::array<int, 256> lines{};
    bool mappingFile = false;
};

// Whether the pages known by name know this one (Page::fromIconv makes it).
bool isNamedPage(const std::string& name);

// The undefined byte HH stands for U+10FFHH when not for its control.
constexpr char32_t standInBase = 0x10FF00;

// "0x41": a byte as the messages show it.
inline std::string hexByte(unsigned byte)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
    return buffer;
}

// "U+0041": a character as the messages show it.
inline std::string codePoint(char32_t ch)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(ch));
    return buffer;
}

} // namespace codepage

} // namespace tavrendel
