#include "gxt/Gxt.h"
#include "gxt/GxtLayout.h"

#include <algorithm>
#include <bit>
#include <cassert>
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

// The number of units before the first 0 unit from begin on, or -1 when end
// comes first.
std::int64_t unitsBeforeZero(const unsigned char* const begin, const unsigned char* const end)
{
    const unsigned char* p = begin;
    // Find the ending unit, eight units at a time where the bytes allow.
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
// low byte as well.
void decodeUnits(const unsigned char* const units, const std::size_t characters, char* const out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowBytes = _mm_set1_epi16(0xFF);
    for (; i + 8 <= characters; i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i * unitSize));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(_mm_and_si128(eight, lowBytes), zero));
    }
#endif
    for (; i < characters; ++i)
        out[i] = char(units[i * unitSize]);
}

std::int32_t int32From(const unsigned char* p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
                        | std::uint32_t(p[3]) << 24);
}

NameField nameFrom(const unsigned char* p)
{
    NameField name;
    for (int i = 0; i < nameSize; ++i)
        name[std::size_t(i)] = char(p[i]);
    return name;
}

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

// The whole file in memory, its texts read through their offsets wherever
// they lie. Two passes: the first reads the tables and keys and finds every
// text and its length, refusing the file at its first fault; the second
// decodes the texts into one block of the store of just their size.
class Reader {
public:
    explicit Reader(std::string_view bytes)
        : data_(reinterpret_cast<const unsigned char*>(bytes.data()))
        , size_(std::int64_t(bytes.size()))
    {
    }

    Result<std::unique_ptr<ArchiveStore>> read();

private:
    bool readTable(int t, bool last);
    void decodeTexts();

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

    std::int32_t int32At(std::int64_t pos) const { return int32From(data_ + pos); }
    NameField nameAt(std::int64_t pos) const { return nameFrom(data_ + pos); }
    // The number of units of the text at pos, or -1 when the file ends first.
    std::int64_t textLength(std::int64_t pos) const { return unitsBeforeZero(data_ + pos, data_ + size_); }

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
    std::unique_ptr<ArchiveStore> archive_;
    std::string error_;
};

Result<std::unique_ptr<ArchiveStore>> Reader::read()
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
    decodeTexts();
    return std::move(archive_);
}

void Reader::decodeTexts()
{
    ArchiveStore& archive = *archive_;
    // One block for all texts, taken text by text below.
    int keys = 0;
    for (int t = 1; t <= archive.tableCount(); ++t)
        keys += archive.keyCount(t);
    if (textCharacters_ > 0)
        archive.reserveTexts(std::size_t(keys), std::size_t(textCharacters_));
    for (int t = 1; t <= archive.tableCount(); ++t) {
        const int keys = archive.keyCount(t);
        for (int k = 1; k <= keys; ++k) {
            const std::int64_t textAt = dataStarts_[std::size_t(t)] + archive.keyOffset(t, k);
            const std::int64_t length = textLength(textAt);
            decodeUnits(data_ + textAt, std::size_t(length), archive.textRoom(std::size_t(length)));
            archive.setKeyTextFromRoom(t, k, std::size_t(length));
        }
    }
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

// The bytes of a source in order, through a buffer that holds those read but
// not yet passed over, and grows only for a part longer than itself.
class Window {
public:
    explicit Window(const ByteSource& source) : source_(source), buffer_(new unsigned char[pieceSize]) {}

    // Whether the n bytes from the current position are at hand, reading
    // them as needed; false when the source ends first or fails.
    bool ensure(std::size_t n)
    {
        if (end_ - begin_ >= n)
            return true;
        if (ended_ || !failure_.empty())
            return false;
        const std::size_t kept = end_ - begin_;
        if (n > capacity_) {
            const std::size_t capacity = std::max(n, 2 * capacity_);
            std::unique_ptr<unsigned char[]> larger(new unsigned char[capacity]);
            std::memcpy(larger.get(), buffer_.get() + begin_, kept);
            buffer_ = std::move(larger);
            capacity_ = capacity;
        } else if (begin_ > 0) {
            std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
        }
        position_ += std::int64_t(begin_);
        begin_ = 0;
        end_ = kept;
        while (end_ < n) {
            const Result<std::size_t> got = source_(reinterpret_cast<char*>(buffer_.get()) + end_, capacity_ - end_);
            if (!got) {
                failure_ = got.error().empty() ? "the file could not be read" : got.error();
                return false;
            }
            if (*got == 0) {
                ended_ = true;
                return false;
            }
            end_ += *got;
        }
        return true;
    }

    // The bytes from the current position on, available() of them.
    const unsigned char* at() const { return buffer_.get() + begin_; }
    std::size_t available() const { return end_ - begin_; }
    // Passes over n bytes, which must be at hand.
    void skip(std::size_t n)
    {
        assert(n <= available());
        begin_ += n;
    }
    // The position in the file, and how many bytes were read so far.
    std::int64_t position() const { return position_ + std::int64_t(begin_); }
    std::int64_t read() const { return position_ + std::int64_t(end_); }
    // Why the source could not be read; empty while it could.
    const std::string& failure() const { return failure_; }

private:
    // Large enough that the pieces cost few system calls, small enough to be
    // used again and again from the processor's cache.
    static constexpr std::size_t pieceSize = 256 * 1024;
    const ByteSource& source_;
    std::unique_ptr<unsigned char[]> buffer_; // not filled first: only what was read is looked at
    std::size_t capacity_ = pieceSize;
    std::size_t begin_ = 0;     // the current position
    std::size_t end_ = 0;       // the end of what was read
    std::int64_t position_ = 0; // of the buffer's first byte in the file
    bool ended_ = false;
    std::string failure_;
};

// Reads an archive laid out as writers lay it out: header, directory, then
// each table's block in turn, every text inside its block's text data. It
// holds only the part being read; anything else, whether a text elsewhere in
// the file or a fault, stops it, and the archive is left to the Reader,
// which reads the same bytes to the same archive and words every refusal.
class InOrderReader {
public:
    explicit InOrderReader(const ByteSource& source) : in_(source) {}

    // The archive, or nothing when it must be left to the Reader.
    std::unique_ptr<ArchiveStore> read();
    const std::string& failure() const { return in_.failure(); }

private:
    bool readTable(int t, bool last);
    // The size field after a magic word, which is not compared.
    bool sizeAfterMagic(std::int32_t& size)
    {
        if (!in_.ensure(magicSize + sizeFieldSize))
            return false;
        size = int32From(in_.at() + magicSize);
        in_.skip(magicSize + sizeFieldSize);
        return true;
    }

    Window in_;
    std::unique_ptr<ArchiveStore> archive_;
    std::int64_t textCharacters_ = 0;    // of all texts read so far
    std::vector<std::uint32_t> lengths_; // of one table's texts
};

std::unique_ptr<ArchiveStore> InOrderReader::read()
{
    if (!in_.ensure(headerSize))
        return nullptr;
    const std::string_view header(reinterpret_cast<const char*>(in_.at()), headerSize);
    const Result<std::int32_t> tables = readHeader(header);
    if (!tables)
        return nullptr;
    const auto directorySize = std::size_t(int32From(in_.at() + magicSize));
    in_.skip(headerSize);
    if (!in_.ensure(directorySize))
        return nullptr;
    in_.skip(directorySize);
    archive_ = std::make_unique<ArchiveStore>();
    for (int t = 1; t <= *tables; ++t) {
        if (!readTable(t, t == *tables))
            return nullptr;
    }
    return std::move(archive_);
}

bool InOrderReader::readTable(int t, bool last)
{
    ArchiveStore& archive = *archive_;
    if (t == 1) {
        archive.addTable(makeName("MAIN"));
    } else {
        if (!in_.ensure(nameSize))
            return false;
        archive.addTable(nameFrom(in_.at()));
        in_.skip(nameSize);
    }

    std::int32_t keySize;
    if (!sizeAfterMagic(keySize) || keySize < 0)
        return false;
    const std::int32_t keys = countFromSize(keySize);
    if (keys > ArchiveStore::maxKeys || !in_.ensure(std::size_t(keys) * entrySize))
        return false;
    for (int k = 1; k <= keys; ++k) {
        const unsigned char* const entry = in_.at() + std::size_t(k - 1) * entrySize;
        archive.addKey(t, nameFrom(entry + sizeFieldSize), {}, int32From(entry));
    }
    in_.skip(std::size_t(keys) * entrySize);

    std::int32_t textSize;
    if (!sizeAfterMagic(textSize) || textSize < 0)
        return false;
    // The text data; the last table's may be cut short by the end of the
    // file, after which nothing is read.
    if (!in_.ensure(std::size_t(textSize)) && (!last || !in_.failure().empty()))
        return false;
    const unsigned char* const data = in_.at();
    const std::int64_t dataSize = std::min<std::int64_t>(textSize, std::int64_t(in_.available()));

    // Each text with its ending unit inside the text data.
    lengths_.resize(std::size_t(keys));
    std::int64_t characters = 0;
    for (int k = 1; k <= keys; ++k) {
        const std::int32_t offset = archive.keyOffset(t, k);
        if (offset < 0 || offset > dataSize)
            return false;
        const std::int64_t length = unitsBeforeZero(data + offset, data + dataSize);
        if (length < 0)
            return false;
        lengths_[std::size_t(k - 1)] = std::uint32_t(length);
        characters += length;
    }
    // Within the Reader's limit whatever the rest of the file holds.
    textCharacters_ += characters;
    if (textCharacters_ > maxTextCharactersPerByte * in_.read())
        return false;
    if (characters > 0)
        archive.reserveTexts(std::size_t(keys), std::size_t(characters)); // one piece for the table's texts
    for (int k = 1; k <= keys; ++k) {
        const std::uint32_t length = lengths_[std::size_t(k - 1)];
        decodeUnits(data + archive.keyOffset(t, k), length, archive.textRoom(length));
        archive.setKeyTextFromRoom(t, k, length);
    }

    if (!last) {
        const std::int64_t textsEnd = in_.position() + textSize;
        const auto through = std::size_t(alignBlock(textsEnd) - in_.position());
        if (!in_.ensure(through))
            return false;
        in_.skip(through);
    }
    return true;
}
} // namespace

Result<std::unique_ptr<ArchiveStore>> readArchive(std::string_view bytes)
{
    return Reader(bytes).read();
}

Result<std::unique_ptr<ArchiveStore>> readArchiveInOrder(const ByteSource& source)
{
    InOrderReader reader(source);
    std::unique_ptr<ArchiveStore> archive = reader.read();
    if (!reader.failure().empty())
        return Failure{reader.failure()};
    return archive;
}

LoadedArchive loadArchive(const std::string& fileName)
{
    {
        Result<InputFile> file = InputFile::open(fileName);
        if (!file)
            return {nullptr, file.error(), true};
        Result<std::unique_ptr<ArchiveStore>> read =
            readArchiveInOrder([&file](char* into, std::size_t room) { return file->read(into, room); });
        if (!read)
            return {nullptr, read.error(), true};
        if (*read)
            return {std::move(*read), {}, false};
    }
    // Laid out otherwise, or no archive: read whole, to be read through the
    // offsets or refused with the reason.
    const Result<std::string> bytes = readFile(fileName);
    if (!bytes)
        return {nullptr, bytes.error(), true};
    Result<std::unique_ptr<ArchiveStore>> read = readArchive(*bytes);
    if (!read)
        return {nullptr, read.error(), false};
    return {std::move(*read), {}, false};
}

} // namespace gxt
