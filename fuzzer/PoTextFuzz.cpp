// libFuzzer target over the step from a PO msgstr to code page bytes. For
// every input the mapping either refuses it with a message, or gives bytes
// that map back exactly: written as a PO string they read back to the same
// bytes, and that string is the input itself (or its composed form, when
// the page holds the input only composed), but for the other spellings of
// the same text that the text box also accepts (hex digits in lower case,
// ⟦09⟧ for a tab, ⟦0D⟧⟦0A⟧ for a line break). The written string holds no
// control character but line feed and tab. The code page is drawn from the
// input (FuzzPages.h). Any other outcome aborts, and libFuzzer keeps the
// input.

#include "FuzzPages.h"
#include "PropertyCheck.h"
#include "archive/CodePage.h"
#include "archive/TextEscapes.h"
#include "archive/Utf8.h"
#include "po/PoText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tavrendel {

const char* const fuzzcheck::property = "PO text";

namespace {

using fuzzcheck::check;

constexpr char32_t open = 0x27E6;
constexpr char32_t close = 0x27E7;

// The bytes that have an escape, from the page's table rather than from the
// mapping under test: the C0 and C1 controls, DEL, and the bytes that the
// page leaves undefined.
bool hasEscape(int value)
{
    const codepage::Page& page = codepage::current();
    const auto byte = static_cast<unsigned char>(value);
    const char32_t ch = page.character(byte);
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || !page.isDefined(byte);
}

// The escape of a byte, with upper-case digits.
std::u32string escapeOf(int value)
{
    constexpr char digits[] = "0123456789ABCDEF";
    return {open, char32_t(digits[value >> 4]), char32_t(digits[value & 15]), close};
}

// The input as the mapping writes the text it stands for: escapes with
// upper-case digits, a tab for the escape of the page's tab (⟦09⟧ in most
// pages), a line break for those of its CR and LF (⟦0D⟧⟦0A⟧).
std::u32string canonical(std::u32string_view input)
{
    const codepage::Page& page = codepage::current();
    std::u32string out;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == open && i + 3 < input.size() && input[i + 3] == close) {
            const int high = textescapes::hexValue(input[i + 1]), low = textescapes::hexValue(input[i + 2]);
            if (high >= 0 && low >= 0 && hasEscape(high * 16 + low)) {
                const int value = high * 16 + low;
                if (page.character(static_cast<unsigned char>(value)) == '\t')
                    out.push_back('\t');
                else
                    out += escapeOf(value);
                i += 3;
                continue;
            }
        }
        out.push_back(input[i]);
    }
    const auto cr = page.byte('\r'), lf = page.byte('\n');
    if (!cr || !lf)
        return out;
    const std::u32string crlf = escapeOf(*cr) + escapeOf(*lf);
    for (std::size_t at = out.find(crlf); at != std::u32string::npos; at = out.find(crlf, at + 1))
        out.replace(at, crlf.size(), U"\n");
    return out;
}

} // namespace

} // namespace tavrendel

using namespace tavrendel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = fuzzpages::usePageOf(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto bytes = po::toBytes(input);
    if (!bytes) {
        check(!bytes.error().empty(), "refused without a message");
        return 0;
    }
    const std::string written = po::fromBytes(*bytes);
    const auto again = po::toBytes(written);
    check(again.ok(), "the written string is refused: " + again.error() + "\n" + written);
    check(*again == *bytes, "the written string reads back to other bytes\n" + written);
    // The input was accepted, so it is UTF-8: mapped as it is, or composed
    // when the page could not hold it as it is.
    const std::u32string writtenCharacters = codepage::decodeUtf8(written);
    check(writtenCharacters == canonical(codepage::decodeUtf8(input))
              || writtenCharacters == canonical(codepage::decodeUtf8(utf8::composed(input))),
          "the written string is not the input's spelling\n" + written);
    for (const char c : written) {
        const auto byte = static_cast<unsigned char>(c);
        check(byte >= 0x20 || c == '\n' || c == '\t', "a raw control character in\n" + written);
        check(byte != 0x7F, "DEL raw in\n" + written);
    }
    return 0;
}
