#pragma once

#include "archive/ArchiveStore.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tavrendel {

// Archives for tests, in two forms: bytes built piece by piece, as a file
// holds them, and a plain description of the tables and keys in use.
namespace fixtures {

using namespace std::string_literals;

// A signed 32-bit number, little-endian.
inline std::string le32(std::int32_t value)
{
    const auto v = std::uint32_t(value);
    return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

// 16-bit units, little-endian, exactly as given (no ending 0 unit added).
inline std::string units(std::initializer_list<std::uint16_t> values)
{
    std::string bytes;
    for (const std::uint16_t u : values)
        bytes += {char(u & 0xFF), char(u >> 8)};
    return bytes;
}

// A text as written: one unit per character, then the ending 0 unit.
inline std::string text(std::string_view characters)
{
    std::string bytes;
    for (const char c : characters)
        bytes += {c, '\0'};
    return bytes + "\0\0"s;
}

inline std::string field(const NameField& name)
{
    return std::string(name.data(), name.size());
}

// The name field that the editor makes of a name: "BYE" -> B Y E NUL and spaces.
inline std::string N(std::string_view name)
{
    return field(makeName(name));
}

struct Key {
    std::string name; // the 8 bytes of the name field
    std::string text;
    std::int32_t offset = 0;
    bool operator==(const Key&) const = default;
};

struct Table {
    std::string name; // the 8 bytes of the name field
    std::vector<Key> keys;
    bool operator==(const Table&) const = default;
};

using Contents = std::vector<Table>;

// The tables and keys in use, slot order.
inline Contents contentsOf(const ArchiveStore& store)
{
    Contents tables;
    for (int t = 1; t <= store.tableCount(); ++t) {
        Table table{field(store.tableName(t)), {}};
        for (int k = 1; k <= store.keyCount(t); ++k)
            table.keys.push_back({field(store.keyName(t, k)), std::string(store.keyText(t, k)), store.keyOffset(t, k)});
        tables.push_back(std::move(table));
    }
    return tables;
}

inline std::unique_ptr<ArchiveStore> storeOf(const Contents& tables)
{
    auto store = std::make_unique<ArchiveStore>();
    for (const Table& table : tables) {
        store->addTable(fillName(table.name));
        for (const Key& key : table.keys)
            store->addKey(store->tableCount(), fillName(key.name), key.text, key.offset);
    }
    return store;
}

// The store's capacity as files: 100 tables without keys, named T2 to T100
// after MAIN; and MAIN alone with 3000 keys named 1 to 3000, with empty texts.
inline std::string hundredTablesBytes()
{
    std::string bytes = "TABL"s + le32(1200) + std::string(1200, '\0') + "TKEY" + le32(0) + "TDAT" + le32(0);
    for (int t = 2; t <= 100; ++t)
        bytes += N("T" + std::to_string(t)) + "TKEY" + le32(0) + "TDAT" + le32(0);
    return bytes;
}

// MAIN alone with `keys` keys named 1 to `keys`, with empty texts: 3000 is
// the store's capacity, 3001 one past it.
inline std::string mainKeysBytes(int keys)
{
    std::string bytes = "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(12 * keys);
    for (int k = 1; k <= keys; ++k)
        bytes += le32(2 * (k - 1)) + N(std::to_string(k));
    bytes += "TDAT" + le32(2 * keys);
    for (int k = 1; k <= keys; ++k)
        bytes += text("");
    return bytes;
}

inline std::string threeThousandKeysBytes()
{
    return mainKeysBytes(3000);
}

// Texts one right after another, each but the last ending with a 0 unit
// where the next begins, as Save lays them out, of which the first four hold
// a 0 unit sooner: after 3, 20, 9 and 0 characters.
inline std::string textsEndingEarly()
{
    const std::string texts = text("abc") + text("defghij") + text(std::string(20, 'x')) + text("y")
                              + text(std::string(9, 'z')) + text(std::string(30, 'w')) + text("") + text("e")
                              + text("last");
    std::string bytes = "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(60);
    const std::int32_t offsets[] = {0, 24, 70, 152, 158};
    for (int k = 1; k <= 5; ++k)
        bytes += le32(offsets[k - 1]) + N("K" + std::to_string(k));
    return bytes + "TDAT" + le32(std::int32_t(texts.size())) + texts;
}

// A random archive of 1 to `tables` tables with 0 to `keys` keys each: table 1
// "MAIN", the other name fields over all 256 byte values, and texts of up to
// `textLength` characters over 1..255 (a code 0 would end the text when read
// back), a quarter of them empty.
inline Contents randomContents(std::mt19937& random, int tables, int keys, int textLength)
{
    const auto below = [&](int n) { return int(random() % unsigned(n)); };
    const auto bytes = [&](std::size_t length, int lowest) {
        std::string s(length, '\0');
        for (char& c : s)
            c = char(lowest + below(256 - lowest));
        return s;
    };
    Contents contents(std::size_t(1 + below(tables)));
    for (std::size_t t = 0; t < contents.size(); ++t) {
        contents[t].name = t == 0 ? N("MAIN") : bytes(8, 0);
        contents[t].keys.resize(std::size_t(below(keys + 1)));
        for (Key& key : contents[t].keys)
            key = {bytes(8, 0), bytes(std::size_t(below(4) == 0 ? 0 : below(textLength + 1)), 1), 0};
    }
    return contents;
}

// Bytes shown as C escapes where they are not printable.
inline std::string escaped(std::string_view bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b < 127 && b != '\\')
            out += c;
        else
            out += {'\\', 'x', hex[b >> 4], hex[b & 15]};
    }
    return out;
}

inline std::ostream& operator<<(std::ostream& os, const Key& key)
{
    return os << "{" << escaped(key.name) << ", \"" << escaped(key.text) << "\", " << key.offset << "}";
}

inline std::ostream& operator<<(std::ostream& os, const Table& table)
{
    os << "\n  " << escaped(table.name) << ":";
    for (const Key& key : table.keys)
        os << " " << key;
    return os;
}

// Two tables: MAIN holds BYE "Bye" and HI "Hi", XTRA holds K1 "Yo!".
// Offsets as after a load (relative to each block's data start).
inline const Contents workedExample{
    {N("MAIN"), {{N("BYE"), "Bye", 0}, {N("HI"), "Hi", 8}}},
    {N("XTRA"), {{N("K1"), "Yo!", 0}}},
};

// The same archive as a file: 132 bytes.
inline const std::string workedExampleBytes = "TABL"s + le32(24) + N("MAIN") + le32(32) + N("XTRA")
                                              + le32(88)
                                              // 32: table 1, with no name field
                                              + "TKEY" + le32(24) + le32(0) + N("BYE") + le32(8) + N("HI") + "TDAT"
                                              + le32(14) + text("Bye") + text("Hi") // 72, 80
                                              + "\0\0"s                             // 86: alignment up to 88
                                              // 88: table 2
                                              + N("XTRA") + "TKEY" + le32(12) + le32(0) + N("K1") + "TDAT" + le32(8)
                                              + text("Yo!"); // 124

// Start-up's archive: MAIN without keys, 36 bytes.
inline const std::string emptyArchiveBytes =
    "TABL"s + le32(12) + N("MAIN") + le32(20) + "TKEY" + le32(0) + "TDAT" + le32(0);

} // namespace fixtures

} // namespace tavrendel
