#include "archive/Utf8.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utf8proc.h>

namespace tavrendel {

namespace utf8 {

std::size_t sequenceLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
}

Decoded decodeAt(std::string_view text, std::size_t at)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const std::size_t left = text.size() - at;
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return {lead, 1};
    // The first continuation byte's range is what rules out overlong forms
    // (E0, F0), surrogate halves (ED) and code points past U+10FFFF (F4).
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {notUtf8, 1};
    }
    if (left < length || bytes[1] < low || bytes[1] > high)
        return {notUtf8, 1};
    char32_t ch = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((bytes[k] & 0xC0) != 0x80)
            return {notUtf8, 1};
        ch = (ch << 6) | (bytes[k] & 0x3F);
    }
    return {ch, length};
}

bool isValid(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        const Decoded d = decodeAt(text, i);
        if (d.ch == notUtf8)
            return false;
        i += d.length;
    }
    return true;
}

std::u32string decode(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = decodeAt(text, i);
        out.push_back(d.ch == notUtf8 ? char32_t(0xFFFD) : d.ch);
        i += d.length;
    }
    return out;
}

void append(std::string& out, char32_t ch)
{
    if (ch < 0x80) {
        out.push_back(char(ch));
    } else if (ch < 0x800) {
        out.push_back(char(0xC0 | (ch >> 6)));
        out.push_back(char(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        out.push_back(char(0xE0 | (ch >> 12)));
        out.push_back(char(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(char(0x80 | (ch & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (ch >> 18)));
        out.push_back(char(0x80 | ((ch >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(char(0x80 | (ch & 0x3F)));
    }
}

std::string encode(std::u32string_view chars)
{
    std::string out;
    out.reserve(chars.size());
    for (char32_t ch : chars)
        append(out, ch);
    return out;
}

std::string composed(std::string_view text)
{
    // Every character below U+0300 is composed already and takes no mark
    // into itself unless a mark follows, and each character from U+0300 on
    // begins with a byte of CC or more: text without such a byte, which is
    // most text, is left as it is without asking the library.
    if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xCC; }))
        return std::string(text);
    utf8proc_uint8_t* made = nullptr;
    // The length is given, so that a NUL is a character like any other.
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), utf8proc_ssize_t(text.size()), &made,
                     utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(made, &std::free);
    if (length < 0)
        return std::string(text); // not UTF-8: left for the caller to refuse
    return std::string(reinterpret_cast<const char*>(made), std::size_t(length));
}

} // namespace utf8

} // namespace tavrendel
