#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace tavrendel {

// Character classes of the text form (ExportFormat.h), shared by its export
// and its import.
namespace textform {

// A byte of a text that may stand for itself in the text form: printable
// ASCII but the backslash, where the page keeps ASCII. Whether it does is
// the page's to say.
inline bool isPlainAscii(unsigned char byte)
{
    return byte >= 0x20 && byte < 0x7F && byte != '\\';
}

// The high bit of each byte of `word` (in memory order, lowest first) that
// is not plain ASCII, by the usual tests of a byte below, above or equal to
// a value across a word: a run of plain bytes is found eight at a time.
// Bytes after the first one flagged may be flagged wrongly, by a borrow or a
// carry from it, but never the ones before it.
inline std::uint64_t notPlainAscii(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    const std::uint64_t below = (word - ones * 0x20) & ~word; // a byte below 0x20
    const std::uint64_t above = (word + ones) | word;         // a byte above 0x7E
    const std::uint64_t slashes = word ^ (ones * '\\');       // 0 where a backslash is
    const std::uint64_t backslash = (slashes - ones) & ~slashes;
    return (below | above | backslash) & highs;
}

// The length of the run of plain ASCII that begins a word of 8 bytes.
inline std::size_t plainAsciiRun(std::uint64_t word)
{
    const std::uint64_t others = notPlainAscii(word);
    return others == 0 ? 8 : std::size_t(std::countr_zero(others)) / 8;
}

// What a name may hold when written as itself.
inline bool isNameCharacter(char32_t ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == ' ';
}

} // namespace textform

} // namespace tavrendel
