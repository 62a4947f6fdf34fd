#include "gxt/Gxt.h"
#include "gxt/GxtLayout.h"

#include <cstring>

namespace gxt {

using namespace layout;

namespace {

void put32(char* at, std::int32_t value)
{
    const auto v = std::uint32_t(value);
    at[0] = char(v & 0xFF);
    at[1] = char(v >> 8 & 0xFF);
    at[2] = char(v >> 16 & 0xFF);
    at[3] = char(v >> 24 & 0xFF);
}

void putName(char* at, const NameField& name)
{
    std::memcpy(at, name.data(), name.size());
}

void putMagic(char* at, const char (&magic)[magicSize + 1])
{
    std::memcpy(at, magic, magicSize);
}

// Table t's block, from its first byte to the end of its texts.
std::int64_t blockLength(const ArchiveStore& archive, int t)
{
    const int keys = archive.keyCounts[std::size_t(t)];
    std::int64_t length = (t > 1 ? nameSize : 0) + 2 * (magicSize + sizeFieldSize) + std::int64_t(keys) * entrySize;
    for (int k = 1; k <= keys; ++k)
        length += unitSize * (std::int64_t(archive.keyRecords(t, k).text.size()) + 1);
    return length;
}

} // namespace

std::string writeArchive(ArchiveStore& archive)
{
    const int tables = archive.keytableCount;
    const std::int64_t directoryEnd = headerSize + std::int64_t(tables) * entrySize;

    // The whole length first, so the output is allocated once. Its zeros
    // already are the high bytes of the units, the units that end the texts
    // and the alignment bytes.
    std::int64_t length = directoryEnd;
    for (int t = 1; t <= tables; ++t) {
        length += blockLength(archive, t);
        if (t < tables)
            length = alignBlock(length);
    }
    std::string bytes(std::size_t(length), '\0');
    char* const file = bytes.data();

    putMagic(file, tablesMagic);
    put32(file + magicSize, tables * entrySize);
    std::int64_t pos = directoryEnd;
    for (int t = 1; t <= tables; ++t) {
        const NameField& tableName = archive.keytableNames[std::size_t(t)];
        const int keys = archive.keyCounts[std::size_t(t)];

        char* const directoryEntry = file + headerSize + std::int64_t(t - 1) * entrySize;
        putName(directoryEntry, tableName);
        put32(directoryEntry + nameSize, std::int32_t(pos));
        // Table 1's name stands only in the directory; its block starts at "TKEY".
        if (t > 1) {
            putName(file + pos, tableName);
            pos += nameSize;
        }
        putMagic(file + pos, keysMagic);
        put32(file + pos + magicSize, keys * entrySize);
        pos += magicSize + sizeFieldSize;
        const std::int64_t entriesAt = pos;
        pos += std::int64_t(keys) * entrySize;
        putMagic(file + pos, textsMagic);
        const std::int64_t textSizeAt = pos + magicSize;
        pos += magicSize + sizeFieldSize;
        const std::int64_t dataStart = pos;

        for (int k = 1; k <= keys; ++k) {
            KeyRecord& record = archive.keyRecords(t, k);
            record.offset = std::int32_t(pos);
            char* const keyEntry = file + entriesAt + std::int64_t(k - 1) * entrySize;
            put32(keyEntry, std::int32_t(pos - dataStart));
            putName(keyEntry + sizeFieldSize, record.name);

            // One unit per character: its code as the low byte, high byte 0.
            const std::size_t characters = record.text.size();
            const char* const text = record.text.data();
            char* const units = file + pos;
            for (std::size_t i = 0; i < characters; ++i)
                units[i * unitSize] = text[i];
            pos += unitSize * (std::int64_t(characters) + 1);
        }
        put32(file + textSizeAt, std::int32_t(pos - dataStart));
        if (t < tables)
            pos = alignBlock(pos);
    }
    return bytes;
}

} // namespace gxt
