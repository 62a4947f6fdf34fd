#include "gxt/GxtLossyUnits.h"

#include "gxt/GxtLayout.h"

#include <optional>

namespace tavrendel {

namespace gxt {
namespace {

using namespace layout;

const unsigned char* bytesAt(std::string_view bytes, std::int64_t at, std::int64_t length)
{
    if (at < 0 || at + length > std::int64_t(bytes.size()))
        return nullptr;
    return reinterpret_cast<const unsigned char*>(bytes.data()) + at;
}

std::optional<std::int64_t> readInt32(std::string_view bytes, std::int64_t at)
{
    const unsigned char* p = bytesAt(bytes, at, sizeFieldSize);
    if (!p)
        return std::nullopt;
    return int32From(p);
}

// The data start of each table's block, found the way the reader found the
// blocks: the table directory is skipped by its size, a block's key entries
// take 12 bytes for each counted key, and the next block starts at the first
// multiple of 4 after the texts. Nothing is known past a field that is missing.
std::vector<std::optional<std::int64_t>> dataStarts(const ArchiveStore& archive, std::string_view bytes)
{
    std::vector<std::optional<std::int64_t>> starts(std::size_t(archive.tableCount()) + 1);
    const auto directorySize = readInt32(bytes, magicSize);
    if (!directorySize)
        return starts;
    std::int64_t position = headerSize + std::int64_t(*directorySize);
    for (int t = 1; t <= archive.tableCount(); ++t) {
        position += (t > 1 ? nameSize : 0) + magicSize + sizeFieldSize + entrySize * std::int64_t(archive.keyCount(t))
                    + magicSize;
        const auto dataSize = readInt32(bytes, position);
        if (!dataSize)
            break;
        starts[std::size_t(t)] = position + sizeFieldSize;
        position = alignBlock(position + sizeFieldSize + *dataSize);
    }
    return starts;
}

// Scans the units of the text at `start` as the reader does, up to its 0
// unit, counting those above 255.
LossyText scanUnits(std::string_view bytes, std::int64_t start)
{
    LossyText found;
    for (std::int64_t at = start; const unsigned char* p = bytesAt(bytes, at, unitSize); at += unitSize) {
        const unsigned unit = unitFrom(p);
        if (unit == 0)
            break;
        if (unit > 255 && found.units++ == 0) {
            found.firstAt = at;
            found.firstUnit = unit;
        }
    }
    return found;
}

} // namespace

std::vector<LossyText> lossyTexts(const ArchiveStore& archive, std::string_view bytes)
{
    std::vector<LossyText> lossy;
    const auto starts = dataStarts(archive, bytes);
    for (int t = 1; t <= archive.tableCount(); ++t) {
        if (!starts[std::size_t(t)])
            continue;
        for (int k = 1; k <= archive.keyCount(t); ++k) {
            LossyText text = scanUnits(bytes, *starts[std::size_t(t)] + archive.keyOffset(t, k));
            if (text.units > 0) {
                text.table = t;
                text.key = k;
                lossy.push_back(text);
            }
        }
    }
    return lossy;
}

} // namespace gxt

} // namespace tavrendel
