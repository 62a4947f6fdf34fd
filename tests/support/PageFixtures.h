#pragma once

#include "archive/CodePage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tavrendel {

// Code pages for the tests: a scope in which the run uses another page, and
// the mapping file of a font made up for them.
namespace pagefixtures {

// The page of the run for as long as it lives; the page before comes back
// when it ends, so no test leaves its page to the next.
class ScopedCodePage {
public:
    explicit ScopedCodePage(const std::string& page)
    {
        Result<std::shared_ptr<const codepage::Page>> made = codepage::Page::open(page);
        if (!made) {
            ADD_FAILURE() << made.error();
            return;
        }
        previous_ = codepage::use(std::move(*made));
        used_ = true;
    }
    ~ScopedCodePage()
    {
        if (used_)
            codepage::use(std::move(previous_));
    }
    ScopedCodePage(const ScopedCodePage&) = delete;
    ScopedCodePage& operator=(const ScopedCodePage&) = delete;

private:
    std::shared_ptr<const codepage::Page> previous_;
    bool used_ = false;
};

// The mapping table of a made-up font, in the consortium's format. It has
// what real font tables have and iconv's pages do not:
// - no line for the controls 0x00-0x1F and 0x7F, nor for most of the upper
//   half: they are undefined;
// - @ drawn as É (0x40 is U+00C9), so ASCII is not kept;
// - runes at 0x80 and 0x82-0x87, a private-use button at 0x89 and a C1
//   control given to 0x88 (U+0081), so that the undefined 0x81 cannot be
//   U+0081;
// - 0x8A marked #UNDEFINED, 0xBF given U+FFFD: undefined too;
// - š and Š at 0x90 and 0x91, ß and ẞ at 0x92 and 0x93, and Cyrillic А..я
//   at 0xC0-0xFF.
inline std::string madeUpFont()
{
    std::string table = "#\n#    Name:     a made-up font for the tests\n#\n"
                        "#    Format:   byte, tab, Unicode, tab, #name\n#\n";
    const auto line = [&](unsigned byte, unsigned ch, const char* name) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "0x%02X\t0x%04X\t#%s\n", byte, ch, name);
        table += buffer;
    };
    for (unsigned b = 0x20; b < 0x7F; ++b)
        line(b, b == 0x40 ? 0xC9 : b, b == 0x40 ? "LATIN CAPITAL LETTER E WITH ACUTE" : "ASCII");
    for (unsigned b = 0x80; b < 0x88; ++b) {
        if (b != 0x81)
            line(b, 0x16A0 + (b - 0x80), "RUNE");
    }
    line(0x88, 0x81, "A CONTROL");
    line(0x89, 0xE000, "BUTTON");
    table += "0x8A\t\t#UNDEFINED\n";
    line(0x90, 0x161, "LATIN SMALL LETTER S WITH CARON");
    line(0x91, 0x160, "LATIN CAPITAL LETTER S WITH CARON");
    line(0x92, 0xDF, "LATIN SMALL LETTER SHARP S");
    line(0x93, 0x1E9E, "LATIN CAPITAL LETTER SHARP S");
    line(0xA0, 0xA0, "NO-BREAK SPACE");
    line(0xBF, 0xFFFD, "REPLACEMENT CHARACTER");
    for (unsigned b = 0xC0; b <= 0xFF; ++b)
        line(b, 0x410 + (b - 0xC0), "CYRILLIC");
    return table;
}

// The pages that the tests go through: a few of iconv's, each with bytes of
// its own left undefined, and the made-up font, written into `dir`.
// The mapping table of a font that moves the text form's own characters:
// the backslash at 0xE0 (0x5C is Ö), the line feed at 0x15 (0x0A is
// undefined) and the space at 0x80 (0x20 is ·); the rest of ASCII and the
// tab and carriage return where they are.
inline std::string backslashFont()
{
    std::string table = "# a font that moves the backslash, the line feed and the space\n";
    const auto line = [&](unsigned byte, unsigned ch) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "0x%02X\t0x%04X\n", byte, ch);
        table += buffer;
    };
    for (unsigned byte = 0x21; byte < 0x7F; ++byte)
        line(byte, byte == 0x5C ? 0xD6 : byte);
    line(0x09, 0x09);
    line(0x0D, 0x0D);
    line(0x15, 0x0A);
    line(0x20, 0xB7);
    line(0x80, 0x20);
    line(0xE0, 0x5C);
    return table;
}

// Pages unlike windows-1252 in every way that matters: other letters, a
// font's table that keeps no ASCII, and pages that put the backslash and
// the line breaks elsewhere (IBM037 at 0xE0 and 0x25, where iconv has it).
inline std::vector<std::string> testPages(const TempDir& dir)
{
    return {"windows-1250",
            "windows-1251",
            "windows-1253",
            "KOI8-R",
            "ISO-8859-7",
#ifndef _WIN32
            "IBM037", // iconv's: the pages built into the Windows programs are all ASCII's kin
#endif
            dir.add("made-up-font.txt", madeUpFont()),
            dir.add("backslash-font.txt", backslashFont())};
}

} // namespace pagefixtures

} // namespace tavrendel
