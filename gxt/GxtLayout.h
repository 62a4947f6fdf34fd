#pragma once

#include <cstdint>

namespace tavrendel {

// The byte layout of a GXT archive. All numbers are little-endian; sizes and
// offsets are signed 32-bit.
//
//   file header      "TABL", directory size S = 12 x tables
//   table directory  per table: 8-byte name field, 32-bit absolute block offset
//   table blocks     one per table, table 1 first; each block:
//                      8-byte name field (tables 2.. only; table 1 starts at "TKEY")
//                      "TKEY", key directory size = 12 x keys
//                      per key: 32-bit text offset, 8-byte name field
//                      "TDAT", text data size L
//                      texts: 16-bit units, each text ended by a 0 unit; a text
//                        offset counts from the data start (the byte after L)
//                      0 or 2 zero bytes up to a multiple of 4, after every block
//                        but the last
//
// The reader finds the blocks one after another and never reads the table
// directory; the writer fills it in for other programs.
namespace gxt::layout {

constexpr int magicSize = 4;
constexpr int nameSize = 8;
constexpr int sizeFieldSize = 4;
constexpr int headerSize = magicSize + sizeFieldSize;
// A directory entry and a key entry are both 12 bytes long.
constexpr int entrySize = 12;
constexpr int unitSize = 2;
constexpr int blockAlignment = 4;

constexpr char tablesMagic[] = "TABL";
constexpr char keysMagic[] = "TKEY";
constexpr char textsMagic[] = "TDAT";

// The number of entries that a directory size stands for: size / 12, rounded
// to the nearest whole number, a half going to the even neighbour
// (18 -> 2, 30 -> 2, 6 -> 0). A size that is no multiple of 12 is counted
// so too. Worked on the magnitude, in integers, since rounding half to even
// is symmetric around 0.
constexpr std::int32_t countFromSize(std::int32_t size)
{
    const std::int64_t magnitude = size < 0 ? -std::int64_t(size) : std::int64_t(size);
    std::int64_t count = magnitude / entrySize;
    const std::int64_t rest = magnitude % entrySize;
    if (rest * 2 > entrySize || (rest * 2 == entrySize && count % 2 == 1))
        ++count;
    return std::int32_t(size < 0 ? -count : count);
}

// The signed 32-bit number whose little-endian bytes start at p.
constexpr std::int32_t int32From(const unsigned char* p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
                        | std::uint32_t(p[3]) << 24);
}

// The 16-bit unit whose little-endian bytes start at p.
constexpr unsigned unitFrom(const unsigned char* p)
{
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

// The first multiple of 4 at or after offset.
constexpr std::int64_t alignBlock(std::int64_t offset)
{
    return (offset + blockAlignment - 1) / blockAlignment * blockAlignment;
}

} // namespace gxt::layout

} // namespace tavrendel
