#include "archive/ArchiveStore.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

// A new block of texts takes as many bytes as all texts taken so far,
// within these bounds, so that an archive read text by text lies in a few
// blocks. Only the pages that texts reach are ever touched.
constexpr std::size_t smallestBlock = 64 * 1024;
constexpr std::size_t largestBlock = 16 * 1024 * 1024;
// Bytes of unused texts that are left alone however few texts are in use.
constexpr std::size_t toleratedUnused = 256 * 1024;

} // namespace

ArchiveStore::ArchiveStore() : keys_(static_cast<Key*>(::operator new(recordBlockBytes)))
{
    // Slot t keeps its keys in area t - 1 until tables trade places.
    for (int t = 1; t < tableSlots; ++t)
        areas_[std::size_t(t)] = std::uint8_t(t - 1);
}

ArchiveStore::~ArchiveStore()
{
    ::operator delete(keys_);
}

void ArchiveStore::setUpEmpty()
{
    texts_.clear();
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
}

void ArchiveStore::removeTable(int t)
{
    const int keys = keyCount(t);
    std::size_t dropping = 0;
    for (int k = 1; k <= keys; ++k)
        dropping += key(t, k).length;
    // The removed table's area goes to the slot that falls out of use.
    const std::uint8_t area = areas_[std::size_t(t)];
    for (auto i = std::size_t(t); i < std::size_t(tableCount_); ++i) {
        tableNames_[i] = tableNames_[i + 1];
        keyCounts_[i] = keyCounts_[i + 1];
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
    std::swap(areas_[std::size_t(a)], areas_[std::size_t(b)]);
}

void ArchiveStore::addKey(int t, const NameField& name, std::string_view text, std::int32_t offset)
{
    int& count = keyCounts_[std::size_t(tableSlot(t))];
    assert(count < maxKeys);
    slot(t, count + 1) = {nullptr, 0, offset, name};
    ++count;
    if (!text.empty())
        setKeyText(t, count, text);
}

void ArchiveStore::setKeyText(int t, int k, std::string_view text)
{
    // Copied before anything is dropped, so the text may be one of the store's.
    if (!text.empty())
        std::memcpy(textRoom(text.size()), text.data(), text.size());
    setKeyTextFromRoom(t, k, text.size());
}

void ArchiveStore::removeKey(int t, int k)
{
    const int count = keyCount(t);
    Key& removed = key(t, k);
    const std::size_t length = removed.length;
    std::memmove(&removed, &removed + 1, std::size_t(count - k) * sizeof(Key));
    --keyCounts_[std::size_t(t)];
    dropped(length);
}

void ArchiveStore::exchangeKeys(int t, int a, int b)
{
    std::swap(key(t, a), key(t, b));
}

char* ArchiveStore::textRoom(std::size_t n)
{
    if (n == 0 && texts_.empty())
        return nullptr;
    if (texts_.empty() || texts_.back().size - texts_.back().used < n) {
        const std::size_t size = std::max(n, std::clamp(taken_, smallestBlock, largestBlock));
        texts_.push_back({std::unique_ptr<char[]>(new char[size]), size, 0});
    }
    TextBlock& block = texts_.back();
    return block.bytes.get() + block.used;
}

void ArchiveStore::setKeyTextFromRoom(int t, int k, std::size_t length)
{
    if (length > maxTextLength)
        throw std::length_error("a text longer than a key can hold");
    Key& changed = key(t, k);
    const std::size_t before = changed.length;
    if (length == 0) {
        changed.text = nullptr;
    } else {
        TextBlock& block = texts_.back();
        assert(length <= block.size - block.used);
        changed.text = block.bytes.get() + block.used;
        block.used += length;
        taken_ += length;
        used_ += length;
    }
    changed.length = std::uint32_t(length);
    dropped(before);
}

std::size_t ArchiveStore::textBytesHeld() const
{
    std::size_t held = 0;
    for (const TextBlock& block : texts_)
        held += block.size;
    return held;
}

void ArchiveStore::dropped(std::size_t length)
{
    used_ -= length;
    const std::size_t unused = taken_ - used_;
    if (unused > used_ && unused > toleratedUnused)
        compact();
}

void ArchiveStore::compact()
{
    std::vector<TextBlock> old = std::exchange(texts_, {});
    taken_ = 0;
    if (used_ == 0)
        return;
    texts_.push_back({std::unique_ptr<char[]>(new char[used_]), used_, 0});
    TextBlock& block = texts_.back();
    for (int t = 1; t <= tableCount_; ++t) {
        for (int k = 1; k <= keyCount(t); ++k) {
            Key& kept = key(t, k);
            if (kept.length == 0)
                continue;
            char* const to = block.bytes.get() + block.used;
            std::memcpy(to, kept.text, kept.length);
            kept.text = to;
            block.used += kept.length;
        }
    }
    taken_ = block.used;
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
    std::string withNul(name);
    withNul.push_back('\0');
    return fillName(withNul);
}

std::string cString(std::string_view Text)
{
    return std::string(Text.substr(0, Text.find('\0')));
}

std::string cString(const NameField& field)
{
    return cString(std::string_view(field.data(), field.size()));
}
