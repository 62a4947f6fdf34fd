#include "archive/ArchiveStore.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <utility>

namespace tavrendel {

namespace {

// A new block of texts takes as many bytes as all texts taken so far,
// within these bounds, so that an archive read text by text lies in a few
// blocks. Only the pages that texts reach are ever touched.
constexpr std::size_t smallestBlock = 64 * 1024;
constexpr std::size_t largestBlock = 16 * 1024 * 1024;
// The texts expected (expectTexts) of an archive whose key records may be
// backed by large pages (expectKeys): the few large pages that the records
// take beyond what its keys use are small beside its texts.
constexpr std::size_t largeArchiveTexts = 8 * 1024 * 1024;

} // namespace

static_assert(ArchiveStore::recordBlockBytes == 100 * 3000 * 16, "a key record takes 16 bytes");

ArchiveStore::ArchiveStore()
    : records_(storememory::allocateOrdinary(recordBlockBytes))
    , keys_(reinterpret_cast<Key*>(records_.get()))
{
    // Slot t keeps its keys in area t - 1 until tables trade places.
    for (int t = 1; t < tableSlots; ++t)
        areas_[std::size_t(t)] = std::uint8_t(t - 1);
}

ArchiveStore::~ArchiveStore() = default;

void ArchiveStore::setUpEmpty()
{
    texts_.clear();
    sharers_.clear();
    taken_ = used_ = 0;
    tableCount_ = 0;
    addTable(makeName("MAIN"));
}

void ArchiveStore::addTable(const NameField& name)
{
    assert(tableCount_ < maxTables);
    const auto t = std::size_t(++tableCount_);
    tableNames_[t] = name;
    keyCounts_[t] = 0;
    textLengths_[t] = 0;
}

void ArchiveStore::removeTable(int t)
{
    const int keys = keyCount(t);
    std::size_t dropping = 0;
    for (int k = 1; k <= keys; ++k)
        dropping += release(key(t, k).text);
    // The removed table's area goes to the slot that falls out of use.
    const std::uint8_t area = areas_[std::size_t(t)];
    for (auto i = std::size_t(t); i < std::size_t(tableCount_); ++i) {
        tableNames_[i] = tableNames_[i + 1];
        keyCounts_[i] = keyCounts_[i + 1];
        textLengths_[i] = textLengths_[i + 1];
        areas_[i] = areas_[i + 1];
    }
    areas_[std::size_t(tableCount_)] = area;
    --tableCount_;
    dropped(dropping);
}

void ArchiveStore::exchangeTables(int a, int b)
{
    std::swap(tableNames_[std::size_t(tableSlot(a))], tableNames_[std::size_t(tableSlot(b))]);
    std::swap(keyCounts_[std::size_t(a)], keyCounts_[std::size_t(b)]);
    std::swap(textLengths_[std::size_t(a)], textLengths_[std::size_t(b)]);
    std::swap(areas_[std::size_t(a)], areas_[std::size_t(b)]);
}

void ArchiveStore::setKeyText(int t, int k, std::string_view text)
{
    // An empty text takes no room; its view may not point anywhere.
    if (text.empty()) {
        roomLength_ = 0;
        setKeyTextFromRoom(t, k, 0);
        return;
    }
    // With every block in use, room for the text may first move all texts,
    // this one among them when it is one of the store's.
    if (texts_.size() == maxTextBlocks) {
        const std::string copy(text);
        std::memcpy(textRoom(copy.size()), copy.data(), copy.size());
        setKeyTextFromRoom(t, k, copy.size());
        return;
    }
    // Copied before anything is dropped, so the text may be one of the store's.
    std::memcpy(textRoom(text.size()), text.data(), text.size());
    setKeyTextFromRoom(t, k, text.size());
}

void ArchiveStore::removeKey(int t, int k)
{
    const int count = keyCount(t);
    Key& removed = key(t, k);
    textLengths_[std::size_t(t)] -= std::int64_t(textOf(removed.text).size());
    const std::size_t dropping = release(removed.text);
    std::memmove(&removed, &removed + 1, std::size_t(count - k) * sizeof(Key));
    --keyCounts_[std::size_t(t)];
    dropped(dropping);
}

void ArchiveStore::shareKeyText(int t, int k, int fromTable, int fromKey)
{
    const std::uint32_t text = key(fromTable, fromKey).text;
    Key& changed = key(t, k);
    if (changed.text == text)
        return;
    textLengths_[std::size_t(t)] += std::int64_t(textOf(text).size()) - std::int64_t(textOf(changed.text).size());
    const std::size_t before = release(changed.text);
    changed.text = text;
    if (text != noText)
        ++sharers_[text];
    dropped(before);
}

void ArchiveStore::exchangeKeys(int t, int a, int b)
{
    std::swap(key(t, a), key(t, b));
}

std::size_t ArchiveStore::bytesOf(std::uint32_t text) const
{
    if (text == noText)
        return 0;
    const std::size_t length = textOf(text).size();
    return lengthBytes(length) + length;
}

std::size_t ArchiveStore::release(std::uint32_t text)
{
    if (text != noText && !sharers_.empty()) {
        if (const auto shared = sharers_.find(text); shared != sharers_.end()) {
            if (--shared->second == 0)
                sharers_.erase(shared);
            return 0;
        }
    }
    return bytesOf(text);
}

ArchiveStore::TextBlock& ArchiveStore::roomFor(std::size_t n, bool exactly)
{
    // A text starts before blockReach, its length a few bytes before it.
    if (!texts_.empty()) {
        TextBlock& last = texts_.back();
        if (last.used + 8 < blockReach && last.size - last.used >= n)
            return last;
    }
    if (texts_.size() == maxTextBlocks)
        compact();
    // Compacted, the texts of an archive as long as a file can be fill
    // fewer blocks than the store has: more is a fault of the caller.
    assert(texts_.size() < maxTextBlocks);
    const std::size_t size = exactly ? n : std::max(n, std::clamp(taken_, smallestBlock, largestBlock));
    texts_.push_back({storememory::allocate(size), size, 0});
    return texts_.back();
}

void ArchiveStore::reserveTexts(std::size_t texts, std::size_t bytes)
{
    // Each text's length takes at most 5 bytes.
    if (texts > 0)
        roomFor(bytes + 5 * texts, true);
}

void ArchiveStore::expectTexts(std::size_t bytes)
{
    largeArchive_ = bytes >= largeArchiveTexts;
    if (texts_.empty() && bytes > 0)
        roomFor(std::min(bytes, largestBlock), true);
}

char* ArchiveStore::textRoomInNewBlock(std::size_t n)
{
    if (n == 0 && texts_.empty())
        return nullptr;
    TextBlock& block = roomFor(lengthBytes(n) + n);
    return reinterpret_cast<char*>(block.bytes.get() + block.used + lengthBytes(n));
}

void ArchiveStore::replaceTextFromRoom(Key& changed, std::size_t length)
{
    const std::size_t before = changed.text == noText ? 0 : release(changed.text);
    if (length == 0) {
        changed.text = noText;
        roomLength_ = 0;
    } else {
        changed.text = takeRoom(length);
    }
    dropped(before);
}

void ArchiveStore::recordsInLargePages()
{
    storememory::Area moved = storememory::allocate(recordBlockBytes);
    auto* const movedKeys = reinterpret_cast<Key*>(moved.get());
    for (int t = 1; t <= tableCount_; ++t) {
        const std::size_t area = std::size_t(areas_[std::size_t(t)]) * maxKeys;
        std::copy_n(keys_ + area, keyCounts_[std::size_t(t)], movedKeys + area);
    }
    records_ = std::move(moved);
    keys_ = movedKeys;
    recordsInLargePages_ = true;
}

std::size_t ArchiveStore::textBytesHeld() const
{
    std::size_t held = 0;
    for (const TextBlock& block : texts_)
        held += block.size;
    return held;
}

void ArchiveStore::compact()
{
    const std::vector<TextBlock> old = std::exchange(texts_, {});
    // A shared text is copied once, and its keys hold the copy.
    const std::unordered_map<std::uint32_t, std::uint32_t> shared = std::exchange(sharers_, {});
    std::unordered_map<std::uint32_t, std::uint32_t> copies;
    taken_ = 0;
    // Blocks of at most largestBlock (or of one longer text), filled in turn.
    std::size_t left = used_;
    for (int t = 1; t <= tableCount_; ++t) {
        for (int k = 1; k <= keyCount(t); ++k) {
            Key& kept = key(t, k);
            if (kept.text == noText)
                continue;
            const auto sharers = shared.empty() ? shared.end() : shared.find(kept.text);
            if (sharers != shared.end()) {
                if (const auto copy = copies.find(kept.text); copy != copies.end()) {
                    kept.text = copy->second;
                    continue;
                }
            }
            const unsigned char* const from = old[kept.text >> 24].bytes.get() + (kept.text & (blockReach - 1));
            std::size_t length = 0;
            std::size_t bytes = 0;
            for (int shift = 0;; shift += 7) {
                const unsigned char byte = from[bytes++];
                length |= std::size_t(byte & 0x7F) << shift;
                if (byte < 0x80)
                    break;
            }
            bytes += length;
            if (texts_.empty() || texts_.back().used + 8 >= blockReach
                || texts_.back().size - texts_.back().used < bytes) {
                assert(texts_.size() < maxTextBlocks);
                const std::size_t size = std::max(bytes, std::min(left, largestBlock));
                texts_.push_back({storememory::allocate(size), size, 0});
            }
            TextBlock& block = texts_.back();
            std::memcpy(block.bytes.get() + block.used, from, bytes);
            const auto copy = std::uint32_t((texts_.size() - 1) << 24 | block.used);
            if (sharers != shared.end()) {
                copies.emplace(kept.text, copy);
                sharers_.emplace(copy, sharers->second);
            }
            kept.text = copy;
            block.used += bytes;
            taken_ += bytes;
            left -= bytes;
        }
    }
}

NameField fillName(std::string_view text)
{
    NameField field;
    field.fill(' ');
    text.copy(field.data(), field.size());
    return field;
}

NameField makeName(std::string_view name)
{
    NameField field = fillName(name);
    if (name.size() < field.size())
        field[name.size()] = '\0';
    return field;
}

std::string cString(std::string_view Text)
{
    return std::string(Text.substr(0, Text.find('\0')));
}

std::string cString(const NameField& field)
{
    return cString(std::string_view(field.data(), field.size()));
}

} // namespace tavrendel
