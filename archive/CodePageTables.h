#pragma once

#include <cstddef>

namespace tavrendel {

// The code pages that a build without iconv (the Windows one) knows by
// name: their tables as iconv gave them on the machine that built the
// program (tools/windows/code-page-tables writes them), so that a name
// means the same 256 characters wherever the program runs.
namespace codepage {

// What a table holds for a byte that the page leaves undefined.
constexpr char32_t undefinedByte = 0xFFFFFFFF;

struct BuiltInPage {
    const char* name;    // iconv's name, as a page made from the table is named
    const char* aliases; // the other names iconv knows it by, apart by spaces
    char32_t characters[256];
};

extern const BuiltInPage builtInPages[];
extern const std::size_t builtInPageCount;

// The page of that name, any of its names in any case, or null.
const BuiltInPage* findBuiltInPage(const char* name);

} // namespace codepage

} // namespace tavrendel
