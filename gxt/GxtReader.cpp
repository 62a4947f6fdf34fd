#include "gxt/GxtReader.h"
#include "files/Memory.h"
#include "gxt/GxtBytes.h"
#include "gxt/GxtFormat.h"
#include "gxt/GxtLayout.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tavrendel {

// The reader walks the table blocks front to back, trusting the sizes and
// offsets that it can follow and refusing a file at the first one it cannot.
// It fills a store of its own, so a refused file leaves nothing behind. The
// same walk, without a store, tells whether a file on disk would be read.
namespace gxt {

using namespace layout;

namespace {

// The most characters that the texts of an archive may come to, for each
// byte of its file.
constexpr std::int64_t maxTextCharactersPerByte = 16;

// Every refusal reads "<what is wrong> at byte <offset>", where the offset is
// that of the field found wrong, of the part that the file cuts short, or the
// file's end when the part would begin past it; the caller puts the file's
// name and "is not a valid GXT archive: " in front.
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
    const std::int32_t directorySize = int32From(p);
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

NameField nameFrom(const unsigned char* p)
{
    NameField name;
    static_assert(sizeof name == nameSize);
    std::memcpy(name.data(), p, name.size());
    return name;
}

// What a walk makes of the file: a store (keep), nothing but whether the
// file would be read (check), or each table and key handed to a visitor
// (visit).
enum class Walk { check, keep, visit };

// Walks the table blocks. Keeping, it fills a store of its own, which the
// caller takes only when the whole file was read; checking, it only finds
// whether the file would be read, and so takes no store: the archive's
// texts are measured, not copied. A table's texts are decoded once all of
// them were measured, into one block of the store of just their size, or,
// visiting, one at a time into memory used again for each.
template<typename Bytes, Walk How>
class Reader {
    static constexpr bool Keep = How == Walk::keep;
    static constexpr bool Visit = How == Walk::visit;

public:
    // measureEvery: every text is measured, none counted at the length that
    // the next key's offset allows.
    explicit Reader(Bytes& bytes, ArchiveVisitor* visitor = nullptr, bool measureEvery = false)
        : bytes_(bytes)
        , size_(bytes.size())
        , visitor_(visitor)
        , measureEvery_(measureEvery)
    {
    }

    // True when the whole file was read; else error() says why.
    bool read();
    std::unique_ptr<ArchiveStore> archive() { return std::move(archive_); }
    const std::string& error() const { return error_; }
    // The visitor stopped the walk.
    bool stopped() const { return stopped_; }
    // Checking, the walk refused texts past the limit after counting texts
    // of earlier tables at their greatest lengths, which may be more than
    // their own: only a walk that measures every text can tell.
    bool mayHaveCountedTooMany() const { return countedTooMany_; }

private:
    bool readTable(int t, bool last);

    // The length bytes from pos, when they lie inside the file; else
    // records what the file cuts short. A part that would begin past the
    // end is placed where the file ends: the byte named is always one the
    // file reaches.
    const unsigned char* need(std::int64_t pos, std::int64_t length, const std::string& part)
    {
        if (pos >= 0 && pos <= size_ && length <= size_ - pos) {
            if (const unsigned char* p = bytes_.at(pos, length))
                return p;
        }
        if (pos > size_)
            fail(at("the file ends before " + part, size_));
        else
            fail(endsInside(part, pos));
        return nullptr;
    }
    bool fail(std::string error)
    {
        error_ = std::move(error);
        return false;
    }
    bool stop()
    {
        stopped_ = true;
        return false;
    }

    // True when the offsets rise in key order: no key shares a text, and
    // firstWith_ is left alone (each key is its own first).
    bool findSharers()
    {
        const std::size_t keys = offsets_.size();
        // A file that Save wrote has its texts in key order, each at its own
        // offset: no key shares, and nothing needs sorting.
        std::size_t rising = 1;
        while (rising < keys && offsets_[rising - 1] < offsets_[rising])
            ++rising;
        if (rising >= keys)
            return true;
        firstWith_.resize(keys);
        byOffset_.resize(keys);
        for (std::size_t i = 0; i < keys; ++i)
            byOffset_[i] = int(i);
        // Ordered by offset, then by slot: the first of a run is the first key.
        // Texts in key order but shared are not sorted again.
        const auto before = [this](int a, int b) {
            return offsets_[std::size_t(a)] != offsets_[std::size_t(b)]
                       ? offsets_[std::size_t(a)] < offsets_[std::size_t(b)]
                       : a < b;
        };
        if (!std::is_sorted(byOffset_.begin(), byOffset_.end(), before))
            std::sort(byOffset_.begin(), byOffset_.end(), before);
        for (std::size_t i = 0; i < keys; ++i) {
            const auto k = std::size_t(byOffset_[i]);
            firstWith_[k] = i > 0 && offsets_[std::size_t(byOffset_[i - 1])] == offsets_[k]
                                ? firstWith_[std::size_t(byOffset_[i - 1])]
                                : int(k) + 1;
        }
        return false;
    }

    // True when a table's offsets rise, its texts lie in the file, and each
    // text but the last ends with one 0 unit right where the next begins, as
    // in every file that Save wrote. Those texts then come to the units from
    // the first text to the last, less the 0 units, and only the 0 unit of
    // each is looked at.
    bool textsEndWhereNextBegin(std::int64_t dataStart, int keys)
    {
        const std::int32_t* const offsets = offsets_.data();
        if (dataStart + offsets[0] < 0 || dataStart + offsets[keys - 1] > size_)
            return false;
        HeldBytes held;
        for (int k = 1; k < keys; ++k) {
            const std::int64_t apart = std::int64_t(offsets[k]) - offsets[k - 1];
            // Offsets that rise and then fall may pass the end on the way.
            if (apart < unitSize || apart % unitSize != 0 || dataStart + offsets[k] > size_)
                return false;
            const std::int64_t zeroAt = dataStart + offsets[k] - unitSize;
            if (zeroAt < held.from || zeroAt + unitSize > held.to) {
                held = bytes_.held(zeroAt, unitSize);
                if (!held.first)
                    return false;
            }
            const unsigned char* const zero = held.first + (zeroAt - held.from);
            if ((zero[0] | zero[1]) != 0)
                return false;
        }
        return true;
    }

    // Decodes the text at pos into `out`, through the bytes a window's size
    // at a time: its `length` units, or fewer where a 0 unit comes first.
    // Returns the characters decoded, or -1 when the bytes could not be read.
    std::int64_t decodeText(std::int64_t pos, std::int64_t length, char* out);

    // Passes over a magic word, which is not compared, and reads the size
    // field after it.
    bool sizeAfterMagic(const char* magic, const char* sizeName, int t, std::int32_t& size, std::int64_t& sizeAt)
    {
        if (!need(pos_, magicSize, "the \"" + std::string(magic) + "\" word" + ofTable(t)))
            return false;
        pos_ += magicSize;
        const unsigned char* field = need(pos_, sizeFieldSize, sizeName + ofTable(t));
        if (!field)
            return false;
        sizeAt = pos_;
        size = int32From(field);
        pos_ += sizeFieldSize;
        return true;
    }

    Bytes& bytes_;
    std::int64_t size_;
    std::int64_t pos_ = 0;
    std::int64_t textCharacters_ = 0; // of all texts read so far
    std::unique_ptr<ArchiveStore> archive_;
    // The text offsets of the table being read: with the bytes read
    // through a window, the key entries may be gone by the time their
    // texts are looked at. And the lengths of its texts.
    std::vector<std::int32_t> offsets_;
    std::vector<std::uint32_t> lengths_;
    // For each key of the table, the first key with the same offset (itself
    // when none before it has).
    std::vector<int> firstWith_;
    std::vector<int> byOffset_;
    // Visiting: the table's key names, which the window may no longer hold
    // when the texts are read, the visitor, and the memory of one text.
    std::vector<NameField> names_;
    ArchiveVisitor* visitor_;
    std::string text_;
    NameField tableName_{};
    bool stopped_ = false;
    const bool measureEvery_;
    // Checking: texts of the tables read so far were counted at their
    // greatest lengths; and the limit was passed after such tables.
    bool countedAtBounds_ = false;
    bool countedTooMany_ = false;
    // What the store's texts may still take.
    tavrendel::MemoryBudget memory_;
    std::string error_;
};

template<typename Bytes, Walk How>
bool Reader<Bytes, How>::read()
{
    // The header is checked before the store is made, so that a file that is
    // no archive at all costs no allocation.
    const std::int64_t headerLength = std::min<std::int64_t>(size_, headerSize);
    const unsigned char* header = headerLength > 0 ? bytes_.at(0, headerLength) : nullptr;
    const Result<std::int32_t> counted =
        readHeader(std::string_view(reinterpret_cast<const char*>(header), header ? std::size_t(headerLength) : 0));
    if (!counted)
        return fail(counted.error());
    const std::int32_t tables = *counted;
    const std::int32_t directorySize = int32From(header + magicSize);

    if constexpr (Keep) {
        archive_ = std::make_unique<ArchiveStore>();
        // Texts that lie one after another take at most half the file's
        // bytes, and each a byte for its length (a key takes at least 12
        // bytes of the file): the whole archive's texts in one block, of
        // which only what they take is ever touched.
        archive_->expectTexts(std::size_t(size_ / 2 + size_ / entrySize));
    }
    // The table directory is skipped unread, by exactly the size it claims:
    // blocks are found one after another, not through its block offsets.
    pos_ = headerSize + std::int64_t(directorySize);
    for (int t = 1; t <= tables; ++t) {
        if (!readTable(t, t == tables))
            return false;
    }
    return true;
}

template<typename Bytes, Walk How>
bool Reader<Bytes, How>::readTable(int t, bool last)
{
    // Table 1's block has no name field: it is "MAIN" whatever the file says.
    if (t > 1) {
        const unsigned char* name = need(pos_, nameSize, "the name field" + ofTable(t));
        if (!name)
            return false;
        if constexpr (Keep)
            archive_->addTable(nameFrom(name));
        if constexpr (Visit)
            tableName_ = nameFrom(name);
        pos_ += nameSize;
    } else if constexpr (Keep) {
        archive_->addTable(makeName("MAIN"));
    } else if constexpr (Visit) {
        tableName_ = makeName("MAIN");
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
    offsets_.resize(std::size_t(keys));
    if constexpr (Keep)
        archive_->expectKeys(keys);
    if constexpr (Visit)
        names_.resize(std::size_t(keys));
    if (keys > 0) {
        const unsigned char* entries = need(entriesAt, std::int64_t(keys) * entrySize, "key entry 1" + ofTable(t));
        if (!entries)
            return false;
        for (int k = 1; k <= keys; ++k) {
            const unsigned char* entry = entries + std::int64_t(k - 1) * entrySize;
#if defined(__GNUC__)
            // An empty statement that hides where entry points: without it,
            // the compiler gathers four offsets at a time through the stack
            // when nothing else is done for a key (checking), and each load
            // of the four then waits for its two stores.
            asm("" : "+r"(entry));
#endif
            offsets_[std::size_t(k - 1)] = int32From(entry);
            if constexpr (Keep)
                archive_->addKey(t, nameFrom(entry + sizeFieldSize), {}, offsets_[std::size_t(k - 1)]);
            if constexpr (Visit)
                names_[std::size_t(k - 1)] = nameFrom(entry + sizeFieldSize);
        }
    }
    pos_ = entriesAt + std::int64_t(keys) * entrySize;

    std::int32_t textSize;
    std::int64_t textSizeAt;
    if (!sizeAfterMagic(textsMagic, "the text data size", t, textSize, textSizeAt))
        return false;
    const std::int64_t dataStart = pos_;

    // Only a walk that decodes the texts afterwards keeps their lengths.
    constexpr bool keepLengths = Keep || Visit;
    if constexpr (keepLengths) {
        lengths_.resize(std::size_t(keys));
        // The texts are measured, then decoded: read once, where the
        // window can hold the table's text data whole.
        bytes_.cover(dataStart, textSize);
    }
    // Where each text but the last ends with a 0 unit right where the next
    // begins (as in every file that Save wrote), the offsets rise. Else each
    // text goes through its own offset: texts may lie in any order, overlap,
    // or share their ends. Keys whose offsets are the same share one text,
    // read once and held once in the store.
    const bool endToEnd = !measureEvery_ && keys > 1 && textsEndWhereNextBegin(dataStart, keys);
    const bool rising = endToEnd || findSharers();
    const std::int64_t charactersBefore = textCharacters_;
    // Counted here and kept at the end: a store to a member in the loop would
    // have the window's bounds read again for every key.
    std::int64_t characters = charactersBefore;
    const std::int64_t limit = maxTextCharactersPerByte * size_;
    std::size_t texts = 0;
    // With the offsets rising, a text whose next key's text begins right
    // after a 0 unit (as in every file that Save wrote) ends there at the
    // latest: it is counted at that length, not measured, and a walk that
    // decodes it finds where it ends as it decodes, should a 0 unit come
    // sooner. Counted so, the texts of a file that lie one after another
    // come to at most half its bytes, far below the limit below. Only if
    // they passed it would they be measured after all, so that the walk
    // refuses exactly what Load refuses.
    bool bounded = rising && !measureEvery_;
    // Where each text but the last ends right where the next begins, they
    // are counted at once, and only the last is measured.
    int firstMeasured = 1;
    if (endToEnd) {
        const std::int64_t beforeLast =
            (std::int64_t(offsets_[std::size_t(keys - 1)]) - offsets_[0]) / unitSize - (keys - 1);
        // Past the limit, every text is measured, as below.
        if (characters + beforeLast <= limit) {
            characters += beforeLast;
            texts += std::size_t(keys - 1);
            firstMeasured = keys;
            if constexpr (keepLengths) {
                for (int k = 1; k < keys; ++k)
                    lengths_[std::size_t(k - 1)] =
                        std::uint32_t((offsets_[std::size_t(k)] - offsets_[std::size_t(k - 1)]) / unitSize - 1);
            }
        }
    }
    for (int k = firstMeasured; k <= keys; ++k) {
        const std::int32_t offset = offsets_[std::size_t(k - 1)];
        const std::int64_t textAt = dataStart + offset;
        if (textAt < 0 || textAt > size_) {
            const std::int64_t entryAt = entriesAt + std::int64_t(k - 1) * entrySize;
            return fail(
                at("the text offset " + std::to_string(offset) + ofKey(k, t)
                       + (textAt < 0 ? " points before the start of the file" : " points past the end of the file"),
                   entryAt));
        }
        if (const int first = rising ? k : firstWith_[std::size_t(k - 1)]; first != k) {
            if constexpr (keepLengths)
                lengths_[std::size_t(k - 1)] = lengths_[std::size_t(first - 1)];
            continue;
        }
        std::int64_t length = -1;
        if (bounded && k < keys) {
            const std::int64_t next = dataStart + offsets_[std::size_t(k)];
            const std::int64_t apart = next - textAt;
            if (apart >= unitSize && apart % unitSize == 0 && next <= size_) {
                if (const unsigned char* end = bytes_.at(next - unitSize, unitSize); end && (end[0] | end[1]) == 0)
                    length = apart / unitSize - 1;
            }
        }
        if (length < 0)
            length = bytes_.textLength(textAt);
        if (length < 0)
            return fail(endsInside("the text" + ofKey(k, t), textAt));
        if (std::uint64_t(length) > ArchiveStore::maxTextLength)
            return fail(at("the text" + ofKey(k, t) + " has more than " + std::to_string(ArchiveStore::maxTextLength)
                               + " characters",
                           textAt));
        if constexpr (keepLengths)
            lengths_[std::size_t(k - 1)] = std::uint32_t(length);
        ++texts;
        // Texts at different offsets are held apart, however much of them
        // overlaps in the file, so a small file whose keys point into one
        // long text at every unit would ask for memory that grows with the
        // square of its size. The texts may take at most a fixed number of
        // characters for each byte of the file; that is far more than texts
        // that lie one after another, or share their ends, ever come to.
        characters += length;
        if (characters > limit && bounded) {
            bounded = false;
            characters = charactersBefore;
            texts = 0;
            k = 0;
            continue;
        }
        if (characters > limit) {
            countedTooMany_ = countedAtBounds_;
            const std::int64_t entryAt = entriesAt + std::int64_t(k - 1) * entrySize;
            return fail(at("the texts come to more than " + std::to_string(limit) + " characters ("
                               + std::to_string(maxTextCharactersPerByte) + " for each byte of the file) with the text"
                               + ofKey(k, t),
                           entryAt));
        }
    }
    textCharacters_ = characters;
    // Checking, nothing is decoded: the count stays at the greatest lengths.
    countedAtBounds_ |= !Keep && !Visit && bounded;
    if constexpr (Keep) {
        if (const std::int64_t tableCharacters = characters - charactersBefore; tableCharacters > 0) {
            // Each text's length takes at most 5 bytes beside it.
            memory_.take(std::uint64_t(tableCharacters) + 5 * texts);
            archive_->reserveTexts(texts, std::size_t(tableCharacters));
        }
        for (int k = 1; k <= keys; ++k) {
            if (const int first = rising ? k : firstWith_[std::size_t(k - 1)]; first != k) {
                archive_->shareKeyText(t, k, t, first);
                continue;
            }
            const std::int64_t length = lengths_[std::size_t(k - 1)];
            const std::int64_t made =
                decodeText(dataStart + offsets_[std::size_t(k - 1)], length, archive_->textRoom(std::size_t(length)));
            if (made < 0)
                return fail(endsInside("the text" + ofKey(k, t), dataStart + offsets_[std::size_t(k - 1)]));
            archive_->setKeyTextFromRoom(t, k, std::size_t(made));
            // A text counted at its greatest length that ended sooner.
            textCharacters_ -= length - made;
        }
    }
    if constexpr (Visit) {
        // A shared text is decoded again for each of its keys: it is held
        // nowhere.
        if (!visitor_->table(tableName_))
            return stop();
        for (int k = 1; k <= keys; ++k) {
            const std::int64_t length = lengths_[std::size_t(k - 1)];
            const std::int64_t textAt = dataStart + offsets_[std::size_t(k - 1)];
            if (std::size_t(length) > text_.size()) {
                memory_.take(std::uint64_t(length));
                text_.resize(std::size_t(length));
            }
            const std::int64_t made = decodeText(textAt, length, text_.data());
            if (made < 0)
                return fail(endsInside("the text" + ofKey(k, t), textAt));
            // A text counted at its greatest length that ended sooner.
            textCharacters_ -= length - made;
            if (!visitor_->key(names_[std::size_t(k - 1)], std::string_view(text_.data(), std::size_t(made))))
                return stop();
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

template<typename Bytes, Walk How>
std::int64_t Reader<Bytes, How>::decodeText(std::int64_t pos, std::int64_t length, char* out)
{
    // A window's size of units at a time: the bytes in memory come whole.
    constexpr std::int64_t most = FileWindow::windowSize / unitSize;
    std::int64_t made = 0;
    while (made < length) {
        const std::int64_t units = std::min(length - made, most);
        const unsigned char* const at = bytes_.at(pos, units * unitSize);
        if (!at)
            return -1;
        const auto decoded = std::int64_t(decodeUnits(at, std::size_t(units), out + made));
        made += decoded;
        if (decoded < units)
            break; // a 0 unit came first
        pos += units * unitSize;
    }
    return made;
}

} // namespace

Result<std::unique_ptr<ArchiveStore>> readArchive(std::string_view bytes)
{
    MemoryBytes memory(bytes);
    Reader<MemoryBytes, Walk::keep> reader(memory);
    if (!reader.read())
        return Failure{reader.error()};
    return reader.archive();
}

Result<std::unique_ptr<ArchiveStore>> readArchiveFile(tavrendel::InputFile& file)
{
    FileWindow window(file);
    Reader<FileWindow, Walk::keep> reader(window);
    const bool read = reader.read();
    // A failed read makes the walk stop as if the file ended there; the
    // system's reason says more than where it stopped.
    if (window.readFailure())
        return *window.readFailure();
    if (!read)
        return Failure{reader.error()};
    return reader.archive();
}

Result<void> checkArchiveFile(tavrendel::InputFile& file)
{
    FileWindow window(file);
    Reader<FileWindow, Walk::check> reader(window);
    bool read = reader.read();
    std::string error = reader.error();
    if (!read && reader.mayHaveCountedTooMany() && !window.readFailure()) {
        // Rarely, the texts pass the limit only as counted: then the file is
        // walked again, measuring every text as Load does.
        Reader<FileWindow, Walk::check> measuring(window, nullptr, true);
        read = measuring.read();
        error = measuring.error();
    }
    if (window.readFailure())
        return *window.readFailure();
    if (!read)
        return Failure{error};
    return {};
}

Result<bool> visitArchiveFile(tavrendel::InputFile& file, ArchiveVisitor& visitor)
{
    FileWindow window(file);
    Reader<FileWindow, Walk::visit> reader(window, &visitor);
    const bool read = reader.read();
    if (window.readFailure())
        return *window.readFailure();
    if (reader.stopped())
        return false;
    if (!read)
        return Failure{reader.error()};
    return true;
}

} // namespace gxt

} // namespace tavrendel
