/*
 * Converts between code-page bytes and the editable UTF-8 text form. fromBytes decodes bytes
 * through the code page and then shows escapes; toBytes reverses that, first refusing invalid
 * UTF-8 and raw control characters, and turns each failure into a message naming the character.
 */
#include "cli/PoText.h"

#include "archive/CodePage.h"
#include "archive/TextEscapes.h"
#include "archive/Utf8.h"

#include <cstdio>

namespace potext {
namespace {

std::string codePoint(char32_t ch)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(ch));
    return buffer;
}

} // namespace

std::string fromBytes(std::string_view bytes)
{
    return textescapes::toShown(codepage::toUtf8(bytes));
}

Result<std::string> toBytes(std::string_view text)
{
    if (!utf8::isValid(text))
        return Failure{"not valid UTF-8"};
    const std::u32string chars = utf8::decode(text);
    for (const char32_t ch : chars) {
        // Newline and tab may stand raw; any other character that the escapes would show must be
        // written as its escape.
        if (ch != '\n' && ch != '\t' && textescapes::isEscaped(ch)) {
            char hex[8]; // the escape names the character's byte
            std::snprintf(hex, sizeof hex, "%02X", unsigned(*codepage::fromUnicode(ch)));
            return Failure{"control character " + codePoint(ch) + " (write it as \u27E6" + hex + "\u27E7)"};
        }
    }
    Result<std::string> bytes = codepage::fromUtf8(textescapes::fromShown(text));
    if (!bytes) {
        const std::string& bad = bytes.error();
        // A lone bracket left in the error means an escape that fromShown could not read.
        if (bad == "\u27E6" || bad == "\u27E7")
            return Failure{"broken escape: " + bad + " that is not part of \u27E6HH\u27E7 for a control character"};
        return Failure{"character " + bad + " (" + codePoint(codepage::decodeUtf8(bad)[0])
                       + ") is not in the code page"};
    }
    return std::move(*bytes);
}

} // namespace potext
