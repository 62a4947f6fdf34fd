#include "archive/TextEscapes.h"

#include "archive/CodePage.h"
#include "archive/Utf8.h"

namespace tavrendel {

namespace textescapes {
namespace {

constexpr std::string_view hexDigits = "0123456789ABCDEF";
constexpr std::string_view openUtf8 = "\u27E6";
constexpr std::string_view closeUtf8 = "\u27E7";

int hexValue(char32_t ch)
{
    if (ch >= '0' && ch <= '9')
        return int(ch - '0');
    if (ch >= 'A' && ch <= 'F')
        return int(ch - 'A' + 10);
    if (ch >= 'a' && ch <= 'f')
        return int(ch - 'a' + 10);
    return -1;
}

// Controls are below U+00A0 and the page's own characters for its undefined
// bytes at the very end of Unicode; nothing between is escaped, nor is
// printable ASCII, whichever byte holds it.
bool isEscapedIn(const codepage::Page& page, char32_t ch)
{
    if ((ch >= 0x20 && ch < 0x7F) || (ch >= 0xA0 && ch < 0x10FF00))
        return false;
    const auto byte = page.byte(ch);
    return byte && page.isControl(*byte);
}

} // namespace

bool isEscaped(char32_t ch)
{
    return isEscapedIn(codepage::current(), ch);
}

int escapedCharacter(char32_t open, char32_t high, char32_t low, char32_t close)
{
    if (open != escapeOpen || close != escapeClose)
        return -1;
    const int h = hexValue(high);
    const int l = hexValue(low);
    if (h < 0 || l < 0)
        return -1;
    // The escape names a byte, whose character it stands for.
    const codepage::Page& page = codepage::current();
    const auto byte = static_cast<unsigned char>(h * 16 + l);
    return page.isControl(byte) ? int(page.character(byte)) : -1;
}

std::string toShown(std::string_view text)
{
    const codepage::Page& page = codepage::current();
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            shown.push_back('\n');
            ++i;
            continue;
        }
        // Escaped characters are ASCII, the two bytes C2 xx of a C1 control
        // or the four bytes F4 8F Bx xx of U+10FF00 and on; every other byte
        // is copied as it is.
        const auto byte = static_cast<unsigned char>(c);
        char32_t ch = byte;
        std::size_t length = 1;
        if (byte == 0xC2 || byte == 0xF4) {
            const utf8::Decoded decoded = utf8::decodeAt(text, i);
            ch = decoded.ch;
            length = decoded.length;
        } else if (byte >= 0x80) {
            shown.push_back(c);
            continue;
        }
        if (ch != '\t' && isEscapedIn(page, ch)) {
            // The escape names the character's byte.
            const unsigned value = *page.byte(ch);
            shown += openUtf8;
            shown.push_back(hexDigits[value >> 4]);
            shown.push_back(hexDigits[value & 0xF]);
            shown += closeUtf8;
        } else {
            shown.append(text.substr(i, length));
        }
        i += length - 1;
    }
    return shown;
}

std::string fromShown(std::string_view shown)
{
    // Character by character through the UTF-8, so that a long text takes
    // no copy of 4 bytes a character; a byte that begins no character gives
    // U+FFFD, as the decoder gives it.
    const auto characterAt = [shown](std::size_t at) {
        const utf8::Decoded decoded = utf8::decodeAt(shown, at);
        return decoded.ch == utf8::notUtf8 ? utf8::Decoded{0xFFFD, 1} : decoded;
    };
    std::string text;
    text.reserve(shown.size() + 16);
    for (std::size_t i = 0; i < shown.size();) {
        const utf8::Decoded at = characterAt(i);
        i += at.length;
        if (at.ch == '\n') {
            text += "\r\n";
            continue;
        }
        if (at.ch == escapeOpen && i + 2 < shown.size()) {
            // The two digits are ASCII in an escape; the end follows them.
            const utf8::Decoded close = characterAt(i + 2);
            const int escaped = escapedCharacter(at.ch, static_cast<unsigned char>(shown[i]),
                                                 static_cast<unsigned char>(shown[i + 1]), close.ch);
            if (escaped >= 0) {
                utf8::append(text, char32_t(escaped));
                i += 2 + close.length;
                continue;
            }
        }
        utf8::append(text, at.ch);
    }
    return text;
}

std::string fromTyped(std::string_view typed)
{
    constexpr std::string_view lineSeparator = "\u2028", paragraphSeparator = "\u2029";
    std::string lines;
    lines.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const std::string_view rest = typed.substr(i);
        if (rest.starts_with(lineSeparator) || rest.starts_with(paragraphSeparator)) {
            lines.push_back('\n');
            i += lineSeparator.size() - 1;
        } else if (typed[i] == '\r') {
            lines.push_back('\n');
            if (rest.starts_with("\r\n"))
                ++i;
        } else {
            lines.push_back(typed[i]);
        }
    }
    return fromShown(lines);
}

} // namespace textescapes

} // namespace tavrendel
