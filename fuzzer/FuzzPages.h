#pragma once

#include "archive/CodePage.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace tavrendel {

// The code page of a fuzz target's input, drawn from the input: a first byte
// 0xF8-0xFE chooses windows-1250, windows-1251, windows-1253, KOI8-R,
// ISO-8859-7, IBM037 (the backslash at 0xE0, the line feed at 0x25) or a
// font's table that moves the backslash to 0xE0, the line feed to 0x15 and
// the space to 0x80, for the rest of the input, and any other input is read
// whole in windows-1252. No UTF-8 text begins with those bytes, so the seeds and the
// kept corpus, all of them text, keep their meaning; the fuzzer reaches the
// other pages by putting such a byte in front.
namespace fuzzpages {

constexpr unsigned char firstChooser = 0xF8;
constexpr std::array<const char*, 7> chosenPages = {"windows-1250", "windows-1251", "windows-1253",   "KOI8-R",
                                                    "ISO-8859-7",   "IBM037",       "moved-backslash"};

// The font's table, in the mapping files' form.
inline std::string movedBackslashTable()
{
    std::string table;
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

// Makes the run's page the input's and returns the rest of the input.
inline std::string_view usePageOf(std::string_view input)
{
    static const auto pages = [] {
        std::array<std::shared_ptr<const codepage::Page>, chosenPages.size() + 1> made;
        for (std::size_t i = 0; i < chosenPages.size(); ++i) {
            const std::string name = chosenPages[i];
            auto page = name == "moved-backslash" ? codepage::Page::fromMappingTable(name, movedBackslashTable())
                                                  : codepage::Page::open(name);
            if (!page) {
                std::fprintf(stderr, "%s\n", page.error().c_str());
                std::abort();
            }
            made[i] = *page;
        }
        return made; // the last one null: windows-1252, the default
    }();
    std::size_t chosen = chosenPages.size();
    if (!input.empty()) {
        const auto first = static_cast<unsigned char>(input.front());
        if (first >= firstChooser && first < firstChooser + chosenPages.size()) {
            chosen = first - firstChooser;
            input.remove_prefix(1);
        }
    }
    codepage::use(pages[chosen]);
    return input;
}

} // namespace fuzzpages

} // namespace tavrendel
