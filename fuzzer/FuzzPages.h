#pragma once

#include "archive/CodePage.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

// The code page of a fuzz target's input, drawn from the input: a first byte
// 0xF8-0xFC chooses windows-1250, windows-1251, windows-1253, KOI8-R or
// ISO-8859-7 for the rest of the input, and any other input is read whole in
// windows-1252. No UTF-8 text begins with those bytes, so the seeds and the
// kept corpus, all of them text, keep their meaning; the fuzzer reaches the
// other pages by putting such a byte in front.
namespace fuzzpages {

constexpr unsigned char firstChooser = 0xF8;
constexpr std::array<const char*, 5> chosenPages = {"windows-1250", "windows-1251", "windows-1253", "KOI8-R",
                                                    "ISO-8859-7"};

// Makes the run's page the input's and returns the rest of the input.
inline std::string_view usePageOf(std::string_view input)
{
    static const auto pages = [] {
        std::array<std::shared_ptr<const codepage::Page>, chosenPages.size() + 1> made;
        for (std::size_t i = 0; i < chosenPages.size(); ++i) {
            auto page = codepage::Page::open(chosenPages[i]);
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
