#include "gxt/Gxt.h"
#include "gxt/GxtLayout.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The reader walks the table blocks front to back, trusting the sizes and
// offsets that it can follow and refusing a file at the first one it cannot.
// It fills a store of its own, so a refused file leaves nothing behind.
namespace gxt {

using namespace layout;

namespace {

// The most characters that the texts of an archive may come to, for each
// byte of its file.
constexpr std::int64_t maxTextCharactersPerByte = 16;

// Every refusal reads "<what is wrong> at byte <offset>", where the offset is
// that of the field found wrong or of the part that the file cuts short; the
// caller puts the file's name and "is not a valid GXT archive: " in front.
std::string at(const std::string& what, std::int64_t offset)
{
    return what + " at byte " + std::to_string(offset);
}

std::string endsInside(const std::string& part, std::int64_t offset)
{
    return at("the file ends inside " + part, offset);
}

std::string ofTable(int t)
{
    return " of table " + std::to_string(t);
}

std::string ofKey(int k, int t)
{
    return " of key " + std::to_string(k) + ofTable(t);
}

} // namespace

Result<std::int32_t> readHeader(std::string_view bytes)
{
    if (bytes.size() < std::size_t(headerSize))
        return Failure{endsInside("the file header", 0)};
    const std::int64_t sizeAt = magicSize; // the magic word is not compared
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + sizeAt;
    const std::int32_t directorySize = std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8
                                                    | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
    const std::string sizeText = "the directory size " + std::to_string(directorySize);
    if (directorySize < 0)
        return Failure{at(sizeText + " is negative", sizeAt)};
    const std::int32_t tables = countFromSize(directorySize);
    if (tables == 0)
        return Failure{at(sizeText + " gives no key table", sizeAt)};
    if (tables > ArchiveStore::maxTables)
        return Failure{at(sizeText + " gives " + std::to_string(tables) + " key tables (the limit is "
                              + std::to_string(ArchiveStore::maxTables) + ")",
                          sizeAt)};
    return tables;
}

namespace {

// Two passes: the first reads the tables and keys and finds every text and
// its length, refusing the file at its first fault; the second decodes the
// texts into the store. Given the file's block, the second pass decodes the
// texts where the file lay when they lie one after another in the order of
// the keys, as a written archive has them: each text's characters go to the
// block's front, behind the bytes still to be read, so they take no memory
// besides the file's.
class Reader {
public:
    explicit Reader(std::string_view bytes)
        : data_(reinterpret_cast<const unsigned char*>(bytes.data()))
        , size_(std::int64_t(bytes.size()))
    {
    }

    Result<std::unique_ptr<ArchiveStore>> read(ByteBlock* block = nullptr);

private:
    bool readTable(int t, bool last);
    void decodeTexts(ByteBlock* block);

    // Whether length bytes from pos lie inside the file; records what the
    // file cuts short when they do not.
    bool need(std::int64_t pos, std::int64_t length, const std::string& part)
    {
        if (pos >= 0 && pos <= size_ && length <= size_ - pos)
            return true;
        return fail(endsInside(part, pos));
    }
    bool fail(std::string error)
    {
        error_ = std::move(error);
        return false;
    }

    std::int32_t int32At(std::int64_t pos) const
    {
        const unsigned char* p = data_ + pos;
        return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
                            | std::uint32_t(p[3]) << 24);
    }
    NameField nameAt(std::int64_t pos) const
    {
        NameField name;
        for (int i = 0; i < nameSize; ++i)
            name[std::size_t(i)] = char(data_[pos + i]);
        return name;
    }
    std::int64_t textLength(std::int64_t pos) const;
    void decodeText(std::int64_t pos, std::int64_t length, char* out) const;

    // Passes over a magic word, which is not compared, and reads the size
    // field after it.
    bool sizeAfterMagic(const char* magic, const char* sizeName, int t, std::int32_t& size, std::int64_t& sizeAt)
    {
        if (!need(pos_, magicSize, "the \"" + std::string(magic) + "\" word" + ofTable(t)))
            return false;
        pos_ += magicSize;
        if (!need(pos_, sizeFieldSize, sizeName + ofTable(t)))
            return false;
        sizeAt = pos_;
        size = int32At(pos_);
        pos_ += sizeFieldSize;
        return true;
    }

    const unsigned char* data_;
    std::int64_t size_;
    std::int64_t pos_ = 0;
    std::int64_t textCharacters_ = 0;         // of all texts read so far
    std::vector<std::int64_t> dataStarts_{0}; // of each table's texts, by slot
    // Whether each text starts at or after the end of the one before it, in
    // slot order, and where the last of them ends.
    bool inOrder_ = true;
    std::int64_t lastTextEnd_ = 0;
    std::unique_ptr<ArchiveStore> archive_;
    std::string error_;
};

Result<std::unique_ptr<ArchiveStore>> Reader::read(ByteBlock* block)
{
    // The header is checked before the store is made, so that a file that is
    // no archive at all costs no allocation.
    const Result<std::int32_t> counted =
        readHeader(std::string_view(reinterpret_cast<const char*>(data_), std::size_t(size_)));
    if (!counted)
        return Failure{counted.error()};
    const std::int32_t tables = *counted;
    const std::int32_t directorySize = int32At(magicSize);

    archive_ = std::make_unique<ArchiveStore>();
    // The table directory is skipped unread, by exactly the size it claims:
    // blocks are found one after another, not through its block offsets.
    pos_ = headerSize + std::int64_t(directorySize);
    for (int t = 1; t <= tables; ++t) {
        if (!readTable(t, t == tables))
            return Failure{error_};
    }
    decodeTexts(block);
    return std::move(archive_);
}

void Reader::decodeTexts(ByteBlock* block)
{
    ArchiveStore& archive = *archive_;
    if (block && inOrder_) {
        // Text i goes to the sum of the lengths before it, which is at or
        // before where it is read from; it ends before the next text starts.
        archive.takeTextRoom(std::move(*block));
    } else if (textCharacters_ > 0) {
        // One block for all texts, taken text by text below.
        archive.textRoom(std::size_t(textCharacters_));
    }
    for (int t = 1; t <= archive.tableCount(); ++t) {
        const int keys = archive.keyCount(t);
        for (int k = 1; k <= keys; ++k) {
            const std::int64_t textAt = dataStarts_[std::size_t(t)] + archive.keyOffset(t, k);
            const std::int64_t length = textLength(textAt);
            if (length == 0)
                continue;
            decodeText(textAt, length, archive.textRoom(std::size_t(length)));
            archive.setKeyTextFromRoom(t, k, std::size_t(length));
        }
    }
    archive.trimTextRoom();
}

bool Reader::readTable(int t, bool last)
{
    ArchiveStore& archive = *archive_;
    // Table 1's block has no name field: it is "MAIN" whatever the file says.
    if (t == 1) {
        archive.addTable(makeName("MAIN"));
    } else {
        if (!need(pos_, nameSize, "the name field" + ofTable(t)))
            return false;
        archive.addTable(nameAt(pos_));
        pos_ += nameSize;
    }

    std::int32_t keySize;
    std::int64_t keySizeAt;
    if (!sizeAfterMagic(keysMagic, "the key directory size", t, keySize, keySizeAt))
        return false;
    const std::string keySizeText = "the key directory size " + std::to_string(keySize) + ofTable(t);
    if (keySize < 0)
        return fail(at(keySizeText + " is negative", keySizeAt));
    const std::int32_t keys = countFromSize(keySize);
    if (keys > ArchiveStore::maxKeys)
        return fail(at(keySizeText + " gives " + std::to_string(keys) + " keys (the limit is "
                           + std::to_string(ArchiveStore::maxKeys) + ")",
                       keySizeAt));

    // 12 bytes for each counted key, whatever the size said.
    const std::int64_t entriesAt = pos_;
    if (std::int64_t(keys) * entrySize > size_ - entriesAt) {
        const std::int64_t k = (size_ - entriesAt) / entrySize + 1; // the first entry cut short
        return fail(endsInside("key entry " + std::to_string(k) + ofTable(t), entriesAt + (k - 1) * entrySize));
    }
    for (int k = 1; k <= keys; ++k) {
        const std::int64_t entryAt = entriesAt + std::int64_t(k - 1) * entrySize;
        archive.addKey(t, nameAt(entryAt + sizeFieldSize), {}, int32At(entryAt));
    }
    pos_ = entriesAt + std::int64_t(keys) * entrySize;

    std::int32_t textSize;
    std::int64_t textSizeAt;
    if (!sizeAfterMagic(textsMagic, "the text data size", t, textSize, textSizeAt))
        return false;
    const std::int64_t dataStart = pos_;
    dataStarts_.push_back(dataStart);

    // Each text through its own offset: texts may lie in any order, overlap,
    // or share their ends.
    for (int k = 1; k <= keys; ++k) {
        const std::int32_t offset = archive.keyOffset(t, k);
        const std::int64_t textAt = dataStart + offset;
        if (textAt < 0 || textAt > size_) {
            const std::int64_t entryAt = entriesAt + std::int64_t(k - 1) * entrySize;
            return fail(
                at("the text offset " + std::to_string(offset) + ofKey(k, t)
                       + (textAt < 0 ? " points before the start of the file" : " points past the end of the file"),
                   entryAt));
        }
        const std::int64_t length = textLength(textAt);
        if (length < 0)
            return fail(endsInside("the text" + ofKey(k, t), textAt));
        if (std::uint64_t(length) > ArchiveStore::maxTextLength)
            return fail(at("the text" + ofKey(k, t) + " has more than " + std::to_string(ArchiveStore::maxTextLength)
                               + " characters",
                           textAt));
        // Every key has a text of its own in the store, however many keys
        // share one in the file, so a small file whose keys all point at one
        // long text would ask for memory that grows with the square of its
        // size. The texts may take at most a fixed number of characters for
        // each byte of the file; that is far more than texts that lie one
        // after another, or share their ends, ever come to.
        textCharacters_ += length;
        const std::int64_t limit = maxTextCharactersPerByte * size_;
        if (textCharacters_ > limit) {
            const std::int64_t entryAt = entriesAt + std::int64_t(k - 1) * entrySize;
            return fail(at("the texts come to more than " + std::to_string(limit) + " characters ("
                               + std::to_string(maxTextCharactersPerByte) + " for each byte of the file) with the text"
                               + ofKey(k, t),
                           entryAt));
        }
        inOrder_ = inOrder_ && textAt >= lastTextEnd_;
        lastTextEnd_ = textAt + length * unitSize;
    }

    const std::int64_t textsEnd = dataStart + textSize;
    const std::string textSizeText = "the text data size " + std::to_string(textSize) + ofTable(t);
    if (textsEnd < 0)
        return fail(at(textSizeText + " points before the start of the file", textSizeAt));
    // After the last block nothing more is read, so a text data size that
    // points past the end there does no harm.
    if (!last) {
        if (textsEnd > size_)
            return fail(at(textSizeText + " points past the end of the file", textSizeAt));
        if (alignBlock(textsEnd) > size_)
            return fail(endsInside("the alignment bytes" + ofTable(t), textsEnd));
    }
    pos_ = alignBlock(textsEnd);
    return true;
}

// The number of units before the ending 0 unit of the text at pos, or -1
// when the file ends before that unit.
std::int64_t Reader::textLength(std::int64_t pos) const
{
    const unsigned char* const begin = data_ + pos;
    const unsigned char* const end = data_ + size_;
    const unsigned char* p = begin;
    // Find the ending unit, eight units at a time where the file allows.
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(units, zero));
        if (mask != 0) {
            p += std::countr_zero(unsigned(mask));
            break;
        }
    }
#endif
    while (end - p >= unitSize && (p[0] | p[1]) != 0)
        p += unitSize;
    if (end - p < unitSize)
        return -1;
    return (p - begin) / unitSize;
}

// Every unit gives its low byte as the character: 65 and 321 both give 'A',
// 256 gives a NUL inside the text, and a unit with the top bit set gives its
// low byte as well. `out` may lie inside the file's bytes, at or before
// pos: each store follows the load of the units it takes.
void Reader::decodeText(std::int64_t pos, std::int64_t length, char* out) const
{
    const unsigned char* const begin = data_ + pos;
    const auto characters = std::size_t(length);
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowBytes = _mm_set1_epi16(0xFF);
    for (; i + 8 <= characters; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + i * unitSize));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(_mm_and_si128(units, lowBytes), zero));
    }
#endif
    for (; i < characters; ++i)
        out[i] = char(begin[i * unitSize]);
}

} // namespace

Result<std::unique_ptr<ArchiveStore>> readArchive(std::string_view bytes)
{
    return Reader(bytes).read();
}

Result<std::unique_ptr<ArchiveStore>> readArchive(ByteBlock bytes)
{
    return Reader(std::string_view(bytes.data(), bytes.size())).read(&bytes);
}

Result<ByteBlock> readFileBlock(const std::string& fileName)
{
    Result<InputFile> file = InputFile::open(fileName);
    if (!file)
        return Failure{file.error()};
    // The size is taken as a hint; reading goes on to the end of the file,
    // in case it grew meanwhile.
    ByteBlock bytes(file->size());
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            char more[64 * 1024];
            const Result<std::size_t> n = file->read(more, sizeof more);
            if (!n)
                return Failure{n.error()};
            if (*n == 0)
                return bytes;
            bytes.resize(filled + std::max(filled, sizeof more));
            std::memcpy(bytes.data() + filled, more, *n);
            filled += *n;
            continue;
        }
        const Result<std::size_t> n = file->read(bytes.data() + filled, bytes.size() - filled);
        if (!n)
            return Failure{n.error()};
        if (*n == 0) {
            bytes.resize(filled);
            return bytes;
        }
        filled += *n;
    }
}

} // namespace gxt
