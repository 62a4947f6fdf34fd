#include "cli/ArchiveCheck.h"

#include "archive/CodePage.h"
#include "cli/ExportFormat.h"
#include "gxt/GxtLayout.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>

namespace archivecheck {
namespace {

using exportformat::nameNotation;

std::string tableLocation(const ArchiveStore& archive, int t)
{
    return "table " + std::to_string(t) + " " + nameNotation(archive.tableName(t));
}

std::string keyLocation(const ArchiveStore& archive, int t, int k)
{
    return tableLocation(archive, t) + ", key " + std::to_string(k) + " " + nameNotation(archive.keyName(t, k));
}

// Ordinal order: character by character by character code, as the editor
// places names.
bool ordinalLess(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

// The warnings about one name; `previous` is the entry before it in a run
// that should ascend, `firstSlot` maps the visible names seen so far to slots.
void checkName(const NameField& field, const NameField* previous, int slot, std::map<std::string, int>& firstSlot,
               const std::string& location, const char* kind, std::vector<std::string>& warnings)
{
    const std::string visible = cString(field);
    const auto warn = [&](const std::string& what) { warnings.push_back(location + ": " + what); };
    if (visible.empty())
        warn("empty name");
    if (previous && ordinalLess(visible, cString(*previous)))
        warn("name out of ascending order (after " + nameNotation(*previous) + ")");
    const auto [seen, isNew] = firstSlot.emplace(visible, slot);
    if (!isNew)
        warn(std::string("duplicate name, as ") + kind + " " + std::to_string(seen->second));
    if (visible.size() > 7)
        warn("name longer than 7 characters");
    if (codepage::upperCase(visible) != visible)
        warn("name has lower-case letters");
    if (visible.size() < field.size() && field != makeName(visible))
        warn("name field has other bytes than spaces after its NUL");
}

std::optional<std::int64_t> readInt32(std::string_view bytes, std::int64_t at)
{
    if (at < 0 || at + 4 > std::int64_t(bytes.size()))
        return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[std::size_t(at + i)]);
    return std::int32_t(value);
}

std::string hex16(unsigned value)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%04X", value);
    return buffer;
}

// Scans the units of the text at `start` as the reader does, up to its 0
// unit, and warns when one of them was above 255.
void checkUnits(std::string_view bytes, std::int64_t start, const std::string& location,
                std::vector<std::string>& warnings)
{
    int lossy = 0;
    std::int64_t firstAt = 0;
    unsigned firstUnit = 0;
    for (std::int64_t at = start; at >= 0 && at + 2 <= std::int64_t(bytes.size()); at += gxt::layout::unitSize) {
        const unsigned unit = static_cast<unsigned char>(bytes[std::size_t(at)])
                              | unsigned(static_cast<unsigned char>(bytes[std::size_t(at + 1)])) << 8;
        if (unit == 0)
            break;
        if (unit > 255 && lossy++ == 0) {
            firstAt = at;
            firstUnit = unit;
        }
    }
    if (lossy > 0)
        warnings.push_back(location + ": text has " + std::to_string(lossy) + " unit" + (lossy == 1 ? "" : "s")
                           + " above 255, read with loss (first " + hex16(firstUnit) + " at byte "
                           + std::to_string(firstAt) + ")");
}

// The data start of each table's block, found the way the reader found the
// blocks: the table directory is skipped by its size, a block's key entries
// take 12 bytes for each counted key, and the next block starts at the first
// multiple of 4 after the texts. Nothing is known past a field that is missing.
std::vector<std::optional<std::int64_t>> dataStarts(const ArchiveStore& archive, std::string_view bytes)
{
    std::vector<std::optional<std::int64_t>> starts(std::size_t(archive.tableCount()) + 1);
    using namespace gxt::layout;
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

} // namespace

std::vector<std::string> checkArchive(const ArchiveStore& archive, std::string_view bytes)
{
    std::vector<std::string> warnings;
    const auto starts = dataStarts(archive, bytes);
    std::map<std::string, int> tableSlots;
    for (int t = 1; t <= archive.tableCount(); ++t) {
        // MAIN stays first: the order starts with slot 2.
        const NameField* previous = t > 2 ? &archive.tableName(t - 1) : nullptr;
        checkName(archive.tableName(t), previous, t, tableSlots, tableLocation(archive, t), "table", warnings);

        std::map<std::string, int> keySlots;
        for (int k = 1; k <= archive.keyCount(t); ++k) {
            const NameField* previousKey = k > 1 ? &archive.keyName(t, k - 1) : nullptr;
            const std::string location = keyLocation(archive, t, k);
            checkName(archive.keyName(t, k), previousKey, k, keySlots, location, "key", warnings);
            const auto nul = archive.keyText(t, k).find('\0');
            if (nul != std::string::npos)
                warnings.push_back(location + ": text holds a code-0 character at character " + std::to_string(nul + 1)
                                   + "; a save cuts the text there");
            if (starts[std::size_t(t)])
                checkUnits(bytes, *starts[std::size_t(t)] + archive.keyOffset(t, k), location, warnings);
        }
    }
    return warnings;
}

} // namespace archivecheck
