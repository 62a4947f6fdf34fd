#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A name field: exactly 8 characters of the code page, stored as on disk.
// A field that was never written holds 8 NUL characters.
using NameField = std::array<char, 8>;

// One key: its name field, its text (8-bit characters, any length) and the
// position of its text in a file (relative after Load, absolute after Save).
struct KeyRecord {
    NameField name{};
    std::string text;
    std::int32_t offset = 0;
};

// The one archive being edited. Slots in use start at 1; slot 0 of
// keytableNames and keyCounts and record (0, 0) are the exchange slots used
// when two tables or keys trade places. Slots beyond the counts keep whatever
// they last held and are never shown.
//
// The records are allocated once, at full capacity (101 x 3001), so nothing
// is allocated or freed as tables and keys come and go, apart from the texts.
// A table's 3001 records are constructed, and so their memory first touched,
// when the table is first reached: a store that holds a few small tables
// takes little more memory than those tables, although all of its capacity
// is there from the start. A record that was never reached reads as one that
// was never written.
class ArchiveStore {
public:
    static constexpr int maxTables = 100;
    static constexpr int maxKeys = 3000;

    ArchiveStore();
    ~ArchiveStore();
    ArchiveStore(const ArchiveStore&) = delete;
    ArchiveStore& operator=(const ArchiveStore&) = delete;

    // The empty archive of start-up: the one table "MAIN", without keys.
    void setUpEmpty();

    KeyRecord& keyRecords(int table, int key)
    {
        const std::size_t at = index(table, key);
        if (!reached_[std::size_t(table)])
            reach(table);
        return records_[at];
    }
    const KeyRecord& keyRecords(int table, int key) const
    {
        const std::size_t at = index(table, key);
        return reached_[std::size_t(table)] ? records_[at] : unwritten_;
    }

    std::int32_t keytableCount = 0;
    std::array<NameField, maxTables + 1> keytableNames{};
    std::array<std::int32_t, maxTables + 1> keyCounts{};

private:
    static constexpr std::size_t keySlots = maxKeys + 1;
    static std::size_t index(int table, int key)
    {
        assert(table >= 0 && table <= maxTables && key >= 0 && key <= maxKeys);
        return std::size_t(table) * keySlots + std::size_t(key);
    }
    // Constructs the records of a table reached for the first time.
    void reach(int table);

    static const KeyRecord unwritten_;
    KeyRecord* records_;
    std::array<bool, maxTables + 1> reached_{};
};

// The fill rule: the first 8 characters of text, filled up to 8 with spaces.
NameField fillName(std::string_view text);

// A name made by the editor: the name, one NUL, then the fill rule
// ("MAIN" becomes M A I N NUL space space space).
NameField makeName(std::string_view name);

// The visible name: the characters before the first NUL, or all of them.
std::string cString(std::string_view Text);
std::string cString(const NameField& field);
