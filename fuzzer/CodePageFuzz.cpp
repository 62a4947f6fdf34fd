// libFuzzer target over the reading of a code page's mapping file: any
// bytes, written as a file and opened as --code-page opens a path. For every
// input the page is either refused with a reason, at a line that the file
// has and that is no blank or comment (only "the file gives no byte a
// character" names no line), or it is a table in which every byte stands
// for one character and that character for the byte:
//   - each character is a Unicode scalar value, spelled in UTF-8 as the
//     page spells it, and the page gives its byte back;
//   - an undefined byte stands for its own control character or for
//     U+10FFHH, and is shown as an escape, as are the controls;
//   - a byte's capital is the character that Unicode's simple case mapping
//     gives, or the byte itself;
// and in that page a text of every byte, and a text drawn at random from the
// input, each go round exactly: through the text box (shown with its escapes
// and read back as typed), through the PO mapping (written as a msgstr and
// read back), and through the text form (exported as an archive's key and
// table names and text and imported to the same archive bytes). Any other
// outcome aborts, and libFuzzer keeps the input.

#include "FuzzFolder.h"
#include "KeptStores.h"
#include "PropertyCheck.h"
#include "archive/ArchiveStore.h"
#include "archive/CodePage.h"
#include "archive/CodePageListing.h"
#include "archive/TextEscapes.h"
#include "archive/Utf8.h"
#include "gxt/GxtFormat.h"
#include "po/PoText.h"
#include "textform/ExportFormat.h"
#include "textform/TextImport.h"

#include "support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utf8proc.h>

namespace tavrendel {

const char* const fuzzcheck::property = "code page";

namespace {

using codepage::codePoint;
using fuzzcheck::check;

TempDir* folder = nullptr;
std::string pagePath;

std::string hex(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(c));
        out += two;
    }
    return out;
}

// The input's lines as the file has them: split at LF, the last one without
// a line feed counting only when it holds something.
std::vector<std::string_view> linesOf(std::string_view input)
{
    std::vector<std::string_view> lines;
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        lines.push_back(input.substr(0, end));
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    }
    return lines;
}

// Whether a line says nothing: blanks (space, tab, CR) and perhaps a comment.
bool saysNothing(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t\r");
    return first == std::string_view::npos || line[first] == '#';
}

void checkRefusal(std::string_view input, const std::string& message)
{
    const std::string lead = "Cannot use the code page " + pagePath + ": ";
    check(message.starts_with(lead), "a refusal that does not name the file: " + message);
    const std::string_view reason = std::string_view(message).substr(lead.size());
    if (reason == "the file gives no byte a character")
        return;
    std::size_t at = 0;
    int line = 0;
    check(reason.starts_with("line "), "a refusal that names no line: " + message);
    at = 5;
    while (at < reason.size() && reason[at] >= '0' && reason[at] <= '9' && line < 1000000)
        line = line * 10 + (reason[at++] - '0');
    check(reason.substr(at).starts_with(": ") && reason.size() > at + 2,
          "a refusal without a reason after its line: " + message);
    std::vector<std::string_view> lines = linesOf(input);
    check(line >= 1 && std::size_t(line) <= lines.size(),
          "refused at line " + std::to_string(line) + " of " + std::to_string(lines.size()) + ": " + message);
    std::string_view named = lines[std::size_t(line - 1)];
    if (line == 1 && named.starts_with("\xEF\xBB\xBF"))
        named.remove_prefix(3);
    check(!saysNothing(named), "refused at a line that says nothing: " + message);
}

void checkTable(const codepage::Page& page)
{
    bool keepsAscii = true;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char32_t ch = page.character(byte);
        const std::string at = "byte " + std::to_string(b) + " (" + codePoint(ch) + ")";
        check(ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF), at + " is no character");
        check(page.byte(ch) == byte, at + ": the character gives another byte back");
        std::string spelled;
        utf8::append(spelled, ch);
        check(page.utf8(byte) == spelled, at + " is spelled " + hex(page.utf8(byte)));
        const bool control = ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
        if (page.isDefined(byte)) {
            check(ch < 0x10FF00, at + " is defined as a character kept for undefined bytes");
            check(page.isControl(byte) == control, at + ": shown as an escape or not, wrongly");
        } else {
            check((ch == char32_t(b) && control) || ch == 0x10FF00 + char32_t(b),
                  at + " is undefined and stands for another");
            check(page.isControl(byte), at + " is undefined and not shown as an escape");
        }
        keepsAscii = keepsAscii && (b >= 0x80 || ch == char32_t(b));
        const unsigned char upper = page.upperCase(byte);
        if (upper != byte) {
            check(page.isDefined(byte) && char32_t(utf8proc_toupper(utf8proc_int32_t(ch))) == page.character(upper),
                  at + " has the capital " + codePoint(page.character(upper)));
        }
    }
    check(page.keepsAscii() == keepsAscii, "the page says wrongly whether it keeps ASCII");
}

// A name field of up to 7 bytes of the text (none of them 0), as the
// editor would make it from the text's characters.
NameField nameOf(std::string_view bytes)
{
    std::string name;
    for (const char c : bytes) {
        if (c != '\0' && name.size() < 7)
            name.push_back(c);
    }
    return makeName(name.empty() ? std::string("K") : name);
}

void checkRoundTrips(const std::string& text, const std::string& what)
{
    // The text box: shown, and read back as typed.
    const std::string shown = textescapes::toShown(codepage::toUtf8(text));
    const Result<std::string> typed = codepage::fromUtf8(textescapes::fromTyped(shown));
    check(typed.ok(), what + ": the text box's text is refused: " + typed.error());
    check(*typed == text, what + ": the text box gives back " + hex(*typed));

    // The PO mapping.
    const std::string po = po::fromBytes(text);
    const Result<std::string> fromPo = po::toBytes(po);
    check(fromPo.ok(), what + ": the PO string is refused: " + fromPo.error());
    check(*fromPo == text, what + ": the PO string gives back " + hex(*fromPo));

    // The text form, with names made of the text too. (Scoped: a target
    // holds at most two stores at once, see KeptStores.h.)
    std::string archive, exported;
    {
        ArchiveStore store;
        store.setUpEmpty();
        store.addKey(1, nameOf(text), text);
        store.addTable(nameOf(text.size() > 7 ? std::string_view(text).substr(7) : std::string_view(text)));
        store.addKey(2, makeName("K"), text);
        archive = gxt::writeArchive(store);
        exported = textform::exportText(store);
    }
    const auto imported = textform::importText(exported);
    check(imported.ok(), what + ": the text form is refused at line " + std::to_string(imported.failure().line) + ": "
                             + imported.error() + "\n" + exported);
    check(gxt::writeArchive(**imported) == archive, what + ": the text form imports to other bytes\n" + exported);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    keptstores::prepare();
    folder = new TempDir(fuzzfolder::base());
    pagePath = folder->file("page.txt");
    std::atexit([] { delete folder; });
    return 0;
}

} // namespace tavrendel

using namespace tavrendel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    writeBytes(pagePath, input);
    auto page = codepage::Page::open(pagePath);
    if (!page) {
        checkRefusal(input, page.error());
        return 0;
    }
    checkTable(**page);

    const auto before = codepage::use(*page);
    std::string everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.push_back(char(b));
    checkRoundTrips(everyByte, "every byte");
    // A text drawn from the input: line breaks of every kind, tabs, and any
    // byte, in a mix that the input decides.
    std::uint32_t seed = 2166136261u;
    for (const char c : input)
        seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
    std::mt19937 random(seed);
    std::string text(random() % 200, '\0');
    for (char& c : text) {
        const std::uint32_t draw = random();
        const char kinds[] = {'\r', '\n', '\t', ' '};
        c = draw % 8 < 4 ? kinds[draw % 8] : char(draw >> 8);
    }
    checkRoundTrips(text, "the text " + hex(text));
    codepage::use(before);
    return 0;
}
