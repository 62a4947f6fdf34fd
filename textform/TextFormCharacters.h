#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Copies the run of plain ASCII that begins at `from` to `out`, sixteen
// bytes at a time where the processor allows, then eight, and returns its
// length. `left` bytes may be read at from and written at out; bytes past
// the run may be written too, within those. A run that reaches the last
// bytes, fewer than eight, stops before them.
inline std::size_t copyPlainRun(const unsigned char* from, std::size_t left, char* out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i aboveControls = _mm_set1_epi8(0x1F), belowDelete = _mm_set1_epi8(0x7F),
                  backslashes = _mm_set1_epi8('\\');
    for (; left - i >= 16; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
        // Compared as signed bytes, those of 0x80 and above are below 0x1F.
        const __m128i printable =
            _mm_and_si128(_mm_cmpgt_epi8(bytes, aboveControls), _mm_cmplt_epi8(bytes, belowDelete));
        const __m128i plain = _mm_andnot_si128(_mm_cmpeq_epi8(bytes, backslashes), printable);
        if (const unsigned others = ~unsigned(_mm_movemask_epi8(plain)) & 0xFFFF; others != 0)
            return i + std::size_t(std::countr_zero(others));
    }
#endif
    for (; left - i >= 8; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, from + i, 8);
        std::memcpy(out + i, &word, 8);
        if (const std::size_t run = plainAsciiRun(word); run < 8)
            return i + run;
    }
    return i;
}

// What a name may hold when written as itself.
constexpr bool isNameCharacter(char32_t ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == ' ';
}

// The same of each byte, for one look-up: every key line begins with a name.
inline constexpr std::array<bool, 256> nameBytes = [] {
    std::array<bool, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = isNameCharacter(char32_t(b));
    return table;
}();

inline bool isNameByte(unsigned char byte)
{
    return nameBytes[byte];
}

// How many of the 8 bytes at p, from the first, are name bytes: 0 to 8.
inline std::size_t nameRun(const unsigned char* p)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    // Compared as signed bytes, those of 0x80 and above are below every
    // bound; a letter in either case is one with the 0x20 bit set.
    const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    const __m128i letter =
        _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
    const __m128i digit =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
    const __m128i other =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
    const unsigned name = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), other)));
    return std::size_t(std::countr_one(name & 0xFF));
#else
    std::size_t run = 0;
    while (run < 8 && isNameByte(p[run]))
        ++run;
    return run;
#endif
}

} // namespace textform

} // namespace tavrendel
