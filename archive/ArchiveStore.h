#pragma once

#include "archive/StoreMemory.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrendel {

// A name field: exactly 8 characters of the code page, stored as on disk.
// A field that was never written holds 8 NUL characters.
using NameField = std::array<char, 8>;

// The one archive being edited: its key tables in slots 1 .. tableCount(),
// table 1 being "MAIN" wherever the archive came from, and the keys of
// table t in key slots 1 .. keyCount(t), each with its name field, its text
// (8-bit characters, any length) and the position of its text in a file
// (relative to its block's data start after Load, absolute after Save).
// List entry i of the window stands for slot i + 1.
//
// Each member function does what its name says and nothing else; none tests
// its arguments beyond an assert: the table and key slots given must be in
// use (or the next free one, for an add), and adding stops at 100 tables and
// 3000 keys. A removal closes the gap: the tables or keys after it move one
// slot down. Nothing is sorted here; the placement (Placement.h) exchanges
// neighbours to put one entry in order.
//
// Memory: the key records are allocated once, at full capacity (100 x 3000,
// 16 bytes each), and their pages are first touched when keys are put into
// them, so a small archive takes little more than its keys although all of
// the capacity is there from the start; a large one moves them into a block
// that large pages back (expectKeys). Moving a table costs nothing: a table
// slot names the area of records its keys live in. The texts lie outside
// the records, each after its length, one after another in a few large
// blocks (see textRoom); a text that changes is written anew at the end, and
// once most of the bytes held are texts that no key uses any more, the texts
// in use are copied into new blocks and the old ones are freed.
// Keys may share one text (shareKeyText): its bytes are held once, however
// many keys hold it, and a key that is given another text gets bytes of its
// own, so the others keep theirs.
class ArchiveStore {
private:
    struct Key {
        NameField name;
        std::int32_t offset;
        // Where its length and text lie: block << 24 | position, or noText.
        std::uint32_t text;
    };
    static constexpr std::uint32_t noText = 0xFFFFFFFF;

public:
    static constexpr int maxTables = 100;
    static constexpr int maxKeys = 3000;
    // The longest text a key can hold, in bytes.
    static constexpr std::size_t maxTextLength = 0xFFFFFFFF;
    // The size of the one block of key records each store allocates.
    static constexpr std::size_t recordBlockBytes = std::size_t(maxTables) * maxKeys * sizeof(Key);

    // No tables at all; setUpEmpty or the adds make an archive of it.
    ArchiveStore();
    ~ArchiveStore();
    ArchiveStore(const ArchiveStore&) = delete;
    ArchiveStore& operator=(const ArchiveStore&) = delete;

    // The empty archive of start-up: the one table "MAIN", without keys.
    // Every text is dropped.
    void setUpEmpty();

    int tableCount() const { return tableCount_; }
    const NameField& tableName(int t) const { return tableNames_[tableSlot(t)]; }
    int keyCount(int t) const { return keyCounts_[tableSlot(t)]; }

    const NameField& keyName(int t, int k) const { return key(t, k).name; }
    // The text's bytes stay where they are until the next call of a member
    // function that changes the store.
    std::string_view keyText(int t, int k) const { return textOf(key(t, k).text); }
    std::int32_t keyOffset(int t, int k) const { return key(t, k).offset; }
    // The lengths of the texts of table t's keys added up, a text that keys
    // share counted for each: kept as the texts change, so that the layout
    // of a file is planned without a look at every text.
    std::int64_t textLengths(int t) const { return textLengths_[std::size_t(tableSlot(t))]; }

    // A table in slot tableCount() + 1, without keys.
    void addTable(const NameField& name);
    void setTableName(int t, const NameField& name) { tableNames_[tableSlot(t)] = name; }
    // Removes table t with its keys; the tables after it move one slot down.
    void removeTable(int t);
    // Tables a and b trade slots, each with its name, its keys and their
    // texts.
    void exchangeTables(int a, int b);

    // A key in slot keyCount(t) + 1 of table t. The text may be one of the
    // store's own.
    void addKey(int t, const NameField& name, std::string_view text = {}, std::int32_t offset = 0)
    {
        int& count = keyCounts_[std::size_t(tableSlot(t))];
        assert(count < maxKeys);
        expectKeys(count + 1);
        slot(t, ++count) = {name, offset, noText};
        if (!text.empty())
            setKeyText(t, count, text);
    }
    void setKeyName(int t, int k, const NameField& name) { key(t, k).name = name; }
    // The text may be one of the store's own, the key's included.
    void setKeyText(int t, int k, std::string_view text);
    void setKeyOffset(int t, int k, std::int32_t offset) { key(t, k).offset = offset; }
    // Gives key (t, k) the text of key (fromTable, fromKey) without a copy:
    // both then hold the same bytes until one of them is given another text.
    // A reader gives so keys that share one text in a file one text here.
    void shareKeyText(int t, int k, int fromTable, int fromKey);
    // Removes key k of table t; the keys after it move one slot down.
    void removeKey(int t, int k);
    // Keys a and b of table t trade slots, each with its name, text and
    // offset.
    void exchangeKeys(int t, int a, int b);

    // Texts made in place, for a caller that writes a text straight into the
    // store rather than copying it in (the readers decode each text into
    // it): textRoom(n) gives room for n bytes at the end of the texts, and
    // setKeyTextFromRoom(t, k, m) then makes the first m (m <= n) of them the
    // text of key (t, k). The room stays where it is until the next call of
    // a member function that changes the store; room that is not taken is
    // handed out again by the next call.
    char* textRoom(std::size_t n)
    {
        roomLength_ = n;
        if (!texts_.empty()) {
            TextBlock& last = texts_.back();
            if (const std::size_t before = lengthBytes(n);
                last.used + 8 < blockReach && last.size - last.used >= before + n)
                return reinterpret_cast<char*>(last.bytes.get() + last.used + before);
        }
        return textRoomInNewBlock(n);
    }
    void setKeyTextFromRoom(int t, int k, std::size_t length)
    {
        // Whatever makes a text (an archive, a text form, a PO) is refused
        // long before one is as long as this.
        assert(length <= maxTextLength);
        assert(length <= roomLength_);
        Key& changed = key(t, k);
        // A key given its first text, as a reader gives each, lets none go.
        if (changed.text == noText && length > 0) {
            changed.text = takeRoom(length);
            textLengths_[std::size_t(tableSlot(t))] += std::int64_t(length);
            dropped(0);
            return;
        }
        textLengths_[std::size_t(tableSlot(t))] += std::int64_t(length) - std::int64_t(textOf(changed.text).size());
        replaceTextFromRoom(changed, length);
    }
    // addKey, with the first `length` bytes of the room as the key's text.
    void addKeyFromRoom(int t, const NameField& name, std::size_t length)
    {
        int& count = keyCounts_[std::size_t(tableSlot(t))];
        assert(count < maxKeys);
        assert(length <= roomLength_);
        expectKeys(count + 1);
        Key& added = slot(t, ++count);
        added = {name, 0, noText};
        if (length > 0)
            added.text = takeRoom(length);
        textLengths_[std::size_t(tableSlot(t))] += std::int64_t(length);
        roomLength_ = 0;
        dropped(0);
    }
    // Makes room for as many texts of as many bytes in all in one block of
    // just that size, for a reader that knows them before it writes them.
    void reserveTexts(std::size_t texts, std::size_t bytes);
    // Makes room, in a store without texts, for about `bytes` bytes of texts
    // with their lengths, in one block (of at most 16 MiB), for a reader that
    // can tell from its file roughly how much its texts take: they then lie
    // in one large block, which large pages back (StoreMemory.h), rather
    // than in a block for each table or many that grow. Room never taken is
    // never touched.
    void expectTexts(std::size_t bytes);
    // A table is about to be given this many keys. In an archive whose texts
    // were expected to come to 8 MiB or more, a table of 1000 keys or more
    // moves the key records into a block that large pages back
    // (StoreMemory.h), as a table that reaches 1000 keys does: the records
    // are then mostly used, and fault in 2 MiB at a time. The records held
    // before are copied, since the pages they touched would keep their
    // regions in ordinary pages; a reference to a key taken before the call
    // holds no more after it.
    void expectKeys(int keys)
    {
        if (keys >= keysForLargePages && largeArchive_ && !recordsInLargePages_)
            recordsInLargePages();
    }

    // The bytes held for texts: those of the keys in use, those that no key
    // uses any more, and room not yet taken (allocated, but its pages
    // untouched).
    std::size_t textBytesHeld() const;

private:
    // One block of texts, not filled when made, and how much of it is taken.
    // Each text is its length, 7 bits to a byte with the top bit set on all
    // bytes but the last, then its bytes; no text starts past blockReach.
    struct TextBlock {
        storememory::Area bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    static constexpr std::size_t blockReach = std::size_t(1) << 24;
    // Bytes of unused texts that are left alone however few texts are in use.
    static constexpr std::size_t toleratedUnused = 256 * 1024;
    static constexpr std::size_t maxTextBlocks = 255;
    static constexpr int keysForLargePages = 1000;

    std::string_view textOf(std::uint32_t text) const
    {
        if (text == noText)
            return {};
        const unsigned char* p = texts_[text >> 24].bytes.get() + (text & (blockReach - 1));
        std::size_t length = 0;
        for (int shift = 0;; shift += 7) {
            const unsigned char byte = *p++;
            length |= std::size_t(byte & 0x7F) << shift;
            if (byte < 0x80)
                break;
        }
        return {reinterpret_cast<const char*>(p), length};
    }
    // The bytes that the length of a text takes in a block.
    static constexpr std::size_t lengthBytes(std::size_t length)
    {
        std::size_t bytes = 1;
        for (; length >= 0x80; length >>= 7)
            ++bytes;
        return bytes;
    }
    // textRoom where the last block has no room left.
    char* textRoomInNewBlock(std::size_t n);
    // Makes the first `length` bytes of the room a text, its length written
    // right before it in the bytes kept for the length of the whole room.
    std::uint32_t takeRoom(std::size_t length)
    {
        TextBlock& block = texts_.back();
        const std::size_t kept = lengthBytes(roomLength_);
        const std::size_t own = lengthBytes(length);
        const std::size_t lengthAt = block.used + kept - own;
        unsigned char* p = block.bytes.get() + lengthAt;
        std::size_t rest = length;
        for (; rest >= 0x80; rest >>= 7)
            *p++ = static_cast<unsigned char>(rest | 0x80);
        *p = static_cast<unsigned char>(rest);
        block.used += kept + length;
        taken_ += kept + length;
        used_ += own + length;
        roomLength_ = 0;
        return std::uint32_t((texts_.size() - 1) << 24 | lengthAt);
    }
    // setKeyTextFromRoom for a key that lets a text go, or is given none.
    void replaceTextFromRoom(Key& changed, std::size_t length);
    // A block that takes n bytes from its current end: the last one, or a
    // new one of n bytes (exactly) or of as many as all taken so far.
    TextBlock& roomFor(std::size_t n, bool exactly = false);

    static constexpr int tableSlots = maxTables + 1; // slot 0 is not used

    int tableSlot(int t) const
    {
        assert(t >= 1 && t <= tableCount_);
        return t;
    }
    // Key slot k of table slot t, whether in use or not.
    Key& slot(int t, int k) const
    {
        assert(k >= 1 && k <= maxKeys);
        return keys_[std::size_t(areas_[std::size_t(tableSlot(t))]) * maxKeys + std::size_t(k - 1)];
    }
    // A key in use.
    Key& key(int t, int k) const
    {
        assert(k >= 1 && k <= keyCount(t));
        return slot(t, k);
    }

    // The bytes that a text takes in its block, its length included.
    std::size_t bytesOf(std::uint32_t text) const;
    // A key lets its text go: the bytes that no key uses any more, none
    // while another key still holds the text.
    std::size_t release(std::uint32_t text);
    // After texts of `bytes` stopped being used: copies the texts in use into
    // new blocks when most of the bytes taken are no longer used.
    void dropped(std::size_t bytes)
    {
        used_ -= bytes;
        const std::size_t unused = taken_ - used_;
        if (unused > used_ && unused > toleratedUnused)
            compact();
    }
    void compact();
    void recordsInLargePages();

    int tableCount_ = 0;
    std::array<NameField, tableSlots> tableNames_{};
    std::array<int, tableSlots> keyCounts_{};
    std::array<std::int64_t, tableSlots> textLengths_{};
    // The area of records of each table slot: a permutation of 0 .. 99 over
    // the slots 1 .. 100, which removals and exchanges reorder.
    std::array<std::uint8_t, tableSlots> areas_{};
    storememory::Area records_;
    Key* keys_;
    bool largeArchive_ = false; // texts of 8 MiB or more expected
    bool recordsInLargePages_ = false;

    std::vector<TextBlock> texts_;
    // The texts that more than one key holds, each with how many keys hold
    // it beyond the first.
    std::unordered_map<std::uint32_t, std::uint32_t> sharers_;
    std::size_t taken_ = 0;      // bytes of the blocks taken, used or not
    std::size_t used_ = 0;       // bytes taken by the texts of the keys in use (once each), their lengths included
    std::size_t roomLength_ = 0; // of the room that textRoom gave last
};

// The fill rule: the first 8 characters of text, filled up to 8 with spaces.
NameField fillName(std::string_view text);

// A name made by the editor: the name, one NUL, then the fill rule
// ("MAIN" becomes M A I N NUL space space space).
NameField makeName(std::string_view name);

// The visible name: the characters before the first NUL, or all of them.
std::string cString(std::string_view Text);
std::string cString(const NameField& field);

} // namespace tavrendel
