/*
 * Finds the 0 unit that ends a text of two-byte units and turns units into characters, testing
 * sixteen or eight units per step with SSE2 where the compiler offers it and one unit at a time
 * otherwise. FileWindow's load moves its buffer to a new place and keeps the bytes it already
 * holds from there on. cover grows the buffer so that a table's texts stay held between measuring
 * and decoding, and textLengthAcrossWindows keeps moving until a text's end turns up.
 */
#include "gxt/GxtBytes.h"

#include "gxt/GxtLayout.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrendel {

namespace gxt {

using layout::unitSize;

std::int64_t unitsBeforeEnd(const unsigned char* const begin, const unsigned char* const end)
{
    const unsigned char* p = begin;
    // Find the ending unit, sixteen units at a time and then eight where the
    // bytes allow.
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 32; p += 32) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        // Each zero 16-bit lane sets two mask bits, so countr_zero gives the byte offset of the
        // first 0 unit, and halving it gives the unit index: a 0 at unit 5 sets bits 10 and 11,
        // and 10 / 2 gives 5.
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(first, zero)))
                              | unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(second, zero))) << 16;
        if (mask != 0)
            return (p - begin + std::countr_zero(mask)) / unitSize;
    }
    for (; end - p >= 16; p += 16) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(units, zero));
        if (mask != 0) {
            // p lands on the 0 unit, so the loop below stops there at once and returns its index.
            p += std::countr_zero(unsigned(mask));
            break;
        }
    }
#endif
    // A last odd byte is no whole unit, so a text that runs into it gives -1.
    while (end - p >= unitSize && (p[0] | p[1]) != 0)
        p += unitSize;
    if (end - p < unitSize)
        return -1;
    return (p - begin) / unitSize;
}

std::size_t decodeUnits(const unsigned char* const units, const std::size_t characters, char* const out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen units at a time, then eight: all of them are written, and the
    // first 0 unit among them, if any, ends the text.
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowBytes = _mm_set1_epi16(0xFF);
    for (; i + 16 <= characters; i += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i * unitSize));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i * unitSize + 16));
        // Masking each lane to its low byte keeps values within 0..255, so the saturating pack
        // copies them unchanged; all sixteen characters are stored, even those past a 0 unit.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_and_si128(first, lowBytes), _mm_and_si128(second, lowBytes)));
        const unsigned ends = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(first, zero)))
                              | unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(second, zero))) << 16;
        if (ends != 0)
            return i + std::size_t(std::countr_zero(ends)) / unitSize;
    }
    for (; i + 8 <= characters; i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i * unitSize));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(_mm_and_si128(eight, lowBytes), zero));
        if (const unsigned ends = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(eight, zero))); ends != 0)
            return i + std::size_t(std::countr_zero(ends)) / unitSize;
    }
#endif
    for (; i < characters; ++i) {
        if ((units[i * unitSize] | units[i * unitSize + 1]) == 0)
            return i;
        out[i] = char(units[i * unitSize]);
    }
    return characters;
}

std::int64_t FileWindow::textLengthAcrossWindows(std::int64_t pos)
{
    std::int64_t units = 0;
    for (;;) {
        // The window is filled anew from pos once it holds no whole unit
        // there.
        if (pos < start_ || pos + unitSize > start_ + filled_) {
            // Fewer than two bytes at pos means the file ended, or a read failed, before the
            // text's 0 unit.
            if (!load(pos) || filled_ < unitSize)
                return -1;
        }
        const unsigned char* const begin = window_.get() + (pos - start_);
        const unsigned char* const end = window_.get() + filled_;
        const std::int64_t found = unitsBeforeEnd(begin, end);
        if (found >= 0)
            return units + found;
        // Without an end here, the window's whole units are counted and pos passes them. A
        // leftover odd byte is kept by the next load from pos: a 262144-byte window with no 0 adds
        // 131072 units.
        const std::int64_t whole = (end - begin) / unitSize;
        units += whole;
        pos += whole * unitSize;
    }
}

void FileWindow::cover(std::int64_t pos, std::int64_t length)
{
    length = std::min(length, size_ - pos);
    if (pos < 0 || length <= 0 || length > largestWindow)
        return;
    if (pos >= start_ && pos + length <= start_ + filled_)
        return;
    // With room for what the walk reads next, the next table's names and
    // key entries, but no more: what the window holds past that is kept when
    // it moves on, and copied within it.
    const std::int64_t wanted = std::min(length + nextTableBytes, largestWindow);
    if (wanted > capacity_) {
        // A wanted size of 364 KiB rounds up to 512 KiB. The held bytes are copied so that load
        // can keep them, and a failed allocation leaves the old window in place.
        const auto grown = std::min(largestWindow, std::int64_t(std::bit_ceil(std::uint64_t(wanted))));
        std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[std::size_t(grown)]);
        if (!larger)
            return;
        std::memcpy(larger.get(), window_.get(), std::size_t(filled_));
        window_ = std::move(larger);
        capacity_ = grown;
    }
    load(pos, wanted);
}

bool FileWindow::load(std::int64_t pos, std::int64_t most)
{
    std::int64_t kept = 0;
    if (pos >= start_ && pos < start_ + filled_) {
        kept = start_ + filled_ - pos;
        // Held bytes from pos on move to the front, possibly overlapping their old place, so a
        // front-to-back walk never reads them again.
        std::memmove(window_.get(), window_.get() + (pos - start_), std::size_t(kept));
    }
    start_ = pos;
    filled_ = kept;
    const std::int64_t wanted = std::min({most, capacity_, size_ - pos});
    while (filled_ < wanted) {
        const Result<std::size_t> n = file_.readAt(pos + filled_, reinterpret_cast<char*>(window_.get()) + filled_,
                                                   std::size_t(wanted - filled_));
        if (!n)
            readFailure_ = n.failure();
        // A failed read is recorded for readFailure, and a read of 0 means the file ended before
        // its size said; either one stops with what was filled.
        if (!n || *n == 0)
            break;
        filled_ += std::int64_t(*n);
    }
    return filled_ > 0;
}

} // namespace gxt

} // namespace tavrendel
