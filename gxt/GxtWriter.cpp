#include "gxt/GxtFormat.h"
#include "gxt/GxtLayout.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrendel {

// The writer lays the archive out front to back. A first pass
// over the text lengths gives every block offset and text offset before the
// first byte is written, so nothing is ever written twice or patched later,
// and the bytes can go out in pieces as they are made.
namespace gxt {

using namespace layout;

namespace {

// Each character as its unit: the character's code as the low byte, high
// byte 0. Sixteen characters at a time where the processor allows, then
// eight.
inline void encodeUnits(const char* characters, std::size_t n, char* units)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(characters + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + 2 * i), _mm_unpacklo_epi8(sixteen, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + 2 * i + 16), _mm_unpackhi_epi8(sixteen, zero));
    }
    if (i + 8 <= n) {
        const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(characters + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + 2 * i), _mm_unpacklo_epi8(eight, zero));
        i += 8;
    }
#endif
    for (; i < n; ++i) {
        units[2 * i] = characters[i];
        units[2 * i + 1] = 0;
    }
}

// The little-endian bytes of value at `at`.
void store32(char* at, std::int32_t value)
{
    const auto v = std::uint32_t(value);
    at[0] = char(v & 0xFF);
    at[1] = char(v >> 8 & 0xFF);
    at[2] = char(v >> 16 & 0xFF);
    at[3] = char(v >> 24 & 0xFF);
}

// A key entry at `at`: the text's offset, then the key's name.
void putEntry(char* at, std::int32_t offset, const NameField& name)
{
    store32(at, offset);
    std::memcpy(at + sizeFieldSize, name.data(), nameSize);
}

// Where the bytes go: a region of memory that, when full, is handed to the
// sink and used again from its start. Without a sink the region holds the
// whole file.
class Output {
public:
    Output(char* region, std::size_t capacity, const ByteSink* sink) : region_(region), capacity_(capacity), sink_(sink)
    {
    }

    // Room for n bytes (at most the capacity) at the current end.
    char* take(std::size_t n)
    {
        assert(n <= capacity_);
        if (used_ + n > capacity_ && !flush())
            return nullptr;
        char* at = region_ + used_;
        used_ += n;
        return at;
    }

    bool put32(std::int32_t value)
    {
        char* at = take(4);
        if (at)
            store32(at, value);
        return at != nullptr;
    }

    bool put(const char* bytes, std::size_t n)
    {
        char* at = take(n);
        if (at)
            std::memcpy(at, bytes, n);
        return at != nullptr;
    }

    bool putName(const NameField& name) { return put(name.data(), name.size()); }
    bool putMagic(const char (&magic)[magicSize + 1]) { return put(magic, magicSize); }

    bool putZeros(std::size_t n)
    {
        char* at = take(n);
        if (at)
            std::memset(at, 0, n);
        return at != nullptr;
    }

    // One unit per character: its code as the low byte, high byte 0; then
    // the 0 unit that ends the text. A long text goes out in several pieces.
    bool putText(std::string_view text)
    {
        // Most texts fit whole in what is left of the region.
        if (const std::size_t bytes = unitSize * (text.size() + 1); bytes <= capacity_ - used_) {
            char* const at = region_ + used_;
            encodeUnits(text.data(), text.size(), at);
            at[bytes - 2] = at[bytes - 1] = 0;
            used_ += bytes;
            return true;
        }
        const char* characters = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const std::size_t room = (capacity_ - used_) / unitSize;
            if (room == 0) {
                if (!flush())
                    return false;
                continue;
            }
            const std::size_t n = std::min(left, room);
            encodeUnits(characters, n, region_ + used_);
            used_ += n * unitSize;
            characters += n;
            left -= n;
        }
        return putZeros(unitSize);
    }

    bool flush()
    {
        if (!sink_ || (used_ > 0 && !(*sink_)(std::string_view(region_, used_))))
            return false;
        used_ = 0;
        return true;
    }

private:
    char* region_;
    std::size_t capacity_;
    const ByteSink* sink_;
    std::size_t used_ = 0;
};

// Where each block starts, the byte length of each table's texts and of the
// whole file.
struct Plan {
    std::vector<std::int64_t> blockStarts; // by table slot; [0] unused
    std::vector<std::int64_t> textLengths;
    std::int64_t fileLength = 0;
};

// When offsets is given, also sets each key's offset to the absolute position
// of its text.
Plan plan(const ArchiveStore& archive, ArchiveStore* offsets = nullptr)
{
    const int tables = archive.tableCount();
    Plan plan;
    plan.blockStarts.assign(std::size_t(tables) + 1, 0);
    plan.textLengths.assign(std::size_t(tables) + 1, 0);
    std::int64_t pos = headerSize + std::int64_t(tables) * entrySize;
    for (int t = 1; t <= tables; ++t) {
        const int keys = archive.keyCount(t);
        plan.blockStarts[std::size_t(t)] = pos;
        const std::int64_t dataStart =
            pos + (t > 1 ? nameSize : 0) + 2 * (magicSize + sizeFieldSize) + std::int64_t(keys) * entrySize;
        // Each text and its ending unit; the store adds up the lengths.
        pos = dataStart + unitSize * (archive.textLengths(t) + keys);
        if (offsets) {
            std::int64_t textAt = dataStart;
            for (int k = 1; k <= keys; ++k) {
                offsets->setKeyOffset(t, k, std::int32_t(textAt));
                textAt += unitSize * (std::int64_t(archive.keyText(t, k).size()) + 1);
            }
            assert(textAt == pos);
        }
        plan.textLengths[std::size_t(t)] = pos - dataStart;
        if (t < tables)
            pos = alignBlock(pos);
    }
    plan.fileLength = pos;
    return plan;
}

bool write(const ArchiveStore& archive, const Plan& plan, Output& out)
{
    const int tables = archive.tableCount();
    if (!out.putMagic(tablesMagic) || !out.put32(tables * entrySize))
        return false;

    for (int t = 1; t <= tables; ++t) {
        if (!out.putName(archive.tableName(t)) || !out.put32(std::int32_t(plan.blockStarts[std::size_t(t)])))
            return false;
    }

    // The texts of the table being written, looked up once for its key
    // entries and its texts.
    std::vector<std::string_view> keyTexts;
    for (int t = 1; t <= tables; ++t) {
        const int keys = archive.keyCount(t);
        keyTexts.resize(std::size_t(keys));
        for (int k = 1; k <= keys; ++k)
            keyTexts[std::size_t(k - 1)] = archive.keyText(t, k);
        const std::int64_t texts = plan.textLengths[std::size_t(t)];
        std::int64_t dataStart =
            plan.blockStarts[std::size_t(t)] + 2 * (magicSize + sizeFieldSize) + std::int64_t(keys) * entrySize;
        // Table 1's name stands only in the directory; its block starts at "TKEY".
        if (t > 1) {
            if (!out.putName(archive.tableName(t)))
                return false;
            dataStart += nameSize;
        }
        if (!out.putMagic(keysMagic) || !out.put32(keys * entrySize))
            return false;
        // Each text follows the one before it; the offsets are relative to
        // the data start. The entries, at most 36,000 bytes, are made in one
        // piece of the region.
        char* entry = out.take(std::size_t(keys) * entrySize);
        if (!entry)
            return false;
        std::int64_t textOffset = 0;
        for (int k = 1; k <= keys; ++k, entry += entrySize) {
            putEntry(entry, std::int32_t(textOffset), archive.keyName(t, k));
            textOffset += unitSize * (std::int64_t(keyTexts[std::size_t(k - 1)].size()) + 1);
        }
        if (!out.putMagic(textsMagic) || !out.put32(std::int32_t(texts)))
            return false;
        for (const std::string_view text : keyTexts) {
            if (!out.putText(text))
                return false;
        }
        // The alignment bytes, up to where the next block starts.
        if (t < tables && !out.putZeros(std::size_t(plan.blockStarts[std::size_t(t) + 1] - (dataStart + texts))))
            return false;
    }
    return true;
}

} // namespace

std::int64_t archiveLength(const ArchiveStore& archive)
{
    return plan(archive).fileLength;
}

std::string tooLongReason(std::int64_t largest)
{
    return "the archive would be larger than " + std::to_string(largest) + " bytes, more than its offsets can address";
}

Result<void> fitsInFile(const ArchiveStore& archive)
{
    if (archiveLength(archive) > maxFileLength)
        return Failure{tooLongReason()};
    return {};
}

void setTextOffsets(ArchiveStore& archive)
{
    plan(archive, &archive);
}

std::string writeArchive(const ArchiveStore& archive)
{
    const Plan layout = plan(archive);
    std::string bytes(std::size_t(layout.fileLength), '\0');
    Output out(bytes.data(), bytes.size(), nullptr);
    write(archive, layout, out);
    return bytes;
}

bool writeArchive(const ArchiveStore& archive, const ByteSink& sink)
{
    // Large enough that the pieces cost few system calls, small enough that
    // saving needs no second copy of a large archive in memory.
    constexpr std::size_t pieceSize = 256 * 1024;
    const Plan layout = plan(archive);
    std::string piece(std::min<std::size_t>(pieceSize, std::size_t(layout.fileLength)), '\0');
    Output out(piece.data(), piece.size(), &sink);
    return write(archive, layout, out) && out.flush();
}

} // namespace gxt

} // namespace tavrendel
