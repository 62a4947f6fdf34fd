/*
 * Turns code page bytes into the UTF-8 string a PO file holds, and back. The shown form and its
 * ⟦HH⟧ escapes come from textescapes. On the way back, takeBytes first checks for UTF-8 and for
 * raw control characters, then reads the escapes. Only then does it convert to the code page,
 * naming every character the page lacks.
 */
#include "po/PoText.h"

#include "archive/CodePage.h"
#include "archive/TextEscapes.h"
#include "archive/Utf8.h"

#include <cstdio>

namespace tavrendel {

namespace po {
namespace {

std::string codePoint(char32_t ch)
{
    char buffer[16];
    // Four hex digits at least, so 0x1B gives "U+001B".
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
    std::string copy(text);
    // The copy is consumed, so the caller's view stays as it was.
    return takeBytes(copy);
}

Result<std::string> takeBytes(std::string& text)
{
    if (!utf8::isValid(text))
        return Failure{"not valid UTF-8"};
    // Character by character, without a copy of 4 bytes a character.
    for (std::size_t i = 0; i < text.size();) {
        const utf8::Decoded decoded = utf8::decodeAt(text, i);
        const char32_t ch = decoded.ch;
        i += decoded.length;
        // Line break and tab may stand raw; any other character that the shown form escapes must
        // be written as ⟦HH⟧.
        if (ch != '\n' && ch != '\t' && textescapes::isEscaped(ch)) {
            char hex[8]; // the escape names the character's byte
            std::snprintf(hex, sizeof hex, "%02X", unsigned(*codepage::fromUnicode(ch)));
            return Failure{"control character " + codePoint(ch) + " (write it as \u27E6" + hex + "\u27E7)"};
        }
    }
    const std::string shown = textescapes::fromShown(text);
    // Swapping with an empty string frees the buffer, which clear() need not do.
    std::string().swap(text);
    Result<std::string> bytes = codepage::fromUtf8(shown);
    if (!bytes) {
        // Every character that the page cannot hold, each once, so that
        // one look at the message shows all that the translator must change.
        std::u32string missing;
        for (const char32_t ch : codepage::toStore(shown)) {
            if (!codepage::fromUnicode(ch) && missing.find(ch) == std::u32string::npos)
                missing += ch;
        }
        // When each stored character has a byte, the conversion's own failure message, decoded,
        // supplies what is named.
        if (missing.empty())
            missing = codepage::decodeUtf8(bytes.error());
        // A bracket left after the escapes are read was not part of a whole ⟦HH⟧.
        for (const char32_t bracket : {U'\u27E6', U'\u27E7'}) {
            if (missing.find(bracket) != std::u32string::npos)
                return Failure{std::string("broken escape: ") + codepage::encodeUtf8(std::u32string(1, bracket))
                               + " that is not part of \u27E6HH\u27E7 for a control character"};
        }
        std::string named;
        for (std::size_t i = 0; i < missing.size(); ++i) {
            // The separator for three characters runs "", ", ", " and ", giving "a, b and c".
            named += i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ";
            named += codepage::encodeUtf8(missing.substr(i, 1)) + " (" + codePoint(missing[i]) + ")";
        }
        const std::string page = " the code page " + codepage::current().name();
        return Failure{missing.size() > 1 ? "characters " + named + " are not in" + page
                                          : "character " + named + " is not in" + page};
    }
    return std::move(*bytes);
}

} // namespace po

} // namespace tavrendel
