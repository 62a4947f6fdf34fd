/*
 * Looks up a built-in code page by its own name or any of its aliases. Letters are compared
 * without regard to case, as sameName does it, so "CP1252" finds a page whose listed name is
 * "cp1252".
 */
#include "archive/CodePageTables.h"

#include <string_view>

namespace tavrendel {

namespace codepage {

namespace {

// Only A-Z are folded to lower case; any other byte, accented or not, must match exactly.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

const BuiltInPage* findBuiltInPage(const char* name)
{
    for (std::size_t i = 0; i < builtInPageCount; ++i) {
        const BuiltInPage& page = builtInPages[i];
        if (sameName(page.name, name))
            return &page;
        // The aliases are split at single spaces: for "a b", the name is checked against "a" and
        // then against "b". The last alias runs to the end of the string, since find gives npos
        // there.
        std::string_view aliases = page.aliases;
        while (!aliases.empty()) {
            const std::size_t end = aliases.find(' ');
            if (sameName(aliases.substr(0, end), name))
                return &page;
            aliases.remove_prefix(end == std::string_view::npos ? aliases.size() : end + 1);
        }
    }
    return nullptr;
}

} // namespace codepage

} // namespace tavrendel
