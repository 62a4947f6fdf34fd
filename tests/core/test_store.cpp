#include "archive/ArchiveStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace tavrendel {

using namespace std::string_literals;

namespace {

std::string field(const NameField& f)
{
    return std::string(f.data(), f.size());
}

} // namespace

TEST(CString, CutsAtTheFirstNul)
{
    const struct {
        std::string text;
        std::string visible;
    } cases[] = {
        {"MAIN\0   "s, "MAIN"},     {"ABCDEFGH"s, "ABCDEFGH"},
        {std::string(8, '\0'), ""}, {""s, ""},
        {"ABC\0XYZ\0"s, "ABC"},     {"\0ABC"s, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cString(c.text), c.visible) << "for " << c.text.size() << " characters";
}

TEST(NameField, FillRuleAndEditorNames)
{
    EXPECT_EQ(field(fillName("AB")), "AB      ");
    EXPECT_EQ(field(fillName("ABCDEFGHIJ")), "ABCDEFGH");
    EXPECT_EQ(field(fillName("")), "        ");
    // A field as a file holds it keeps every byte, also those after its NUL.
    EXPECT_EQ(field(fillName("ABC\0XYZ\0"s)), "ABC\0XYZ\0"s);
    EXPECT_EQ(cString(fillName("ABC\0XYZ\0"s)), "ABC");
    EXPECT_EQ(field(makeName("MAIN")), "MAIN\0   "s);
    EXPECT_EQ(field(makeName("ABCDEFG")), "ABCDEFG\0"s);
    EXPECT_EQ(field(makeName("")), "\0       "s);
    EXPECT_EQ(cString(makeName("  X")), "  X");
}

namespace {

// The tables and keys in use, each key as name|text|offset, for comparing a
// whole store at once.
std::vector<std::vector<std::string>> contents(const ArchiveStore& store)
{
    std::vector<std::vector<std::string>> tables;
    for (int t = 1; t <= store.tableCount(); ++t) {
        std::vector<std::string> table{cString(store.tableName(t))};
        for (int k = 1; k <= store.keyCount(t); ++k)
            table.push_back(cString(store.keyName(t, k)) + "|" + std::string(store.keyText(t, k)) + "|"
                            + std::to_string(store.keyOffset(t, k)));
        tables.push_back(table);
    }
    return tables;
}

using Contents = std::vector<std::vector<std::string>>;

// MAIN with K1, K2; A with A1, A2, A3; B empty.
void fill(ArchiveStore& store)
{
    store.setUpEmpty();
    store.addKey(1, makeName("K1"), "one", 11);
    store.addKey(1, makeName("K2"), "two", 12);
    store.addTable(makeName("A"));
    store.addKey(2, makeName("A1"), "a one");
    store.addKey(2, makeName("A2"), "");
    store.addKey(2, makeName("A3"), "a three", 23);
    store.addTable(makeName("B"));
}

const Contents filled = {
    {"MAIN", "K1|one|11", "K2|two|12"},
    {"A", "A1|a one|0", "A2||0", "A3|a three|23"},
    {"B"},
};

} // namespace

TEST(ArchiveStore, StartsWithoutTablesAndSetsUpMainAlone)
{
    ArchiveStore store;
    EXPECT_EQ(store.tableCount(), 0);
    store.setUpEmpty();
    EXPECT_EQ(contents(store), (Contents{{"MAIN"}}));
    EXPECT_EQ(field(store.tableName(1)), "MAIN\0   "s);

    // Setting up again drops every table, key and text.
    fill(store);
    store.setUpEmpty();
    EXPECT_EQ(contents(store), (Contents{{"MAIN"}}));
    EXPECT_EQ(store.textBytesHeld(), 0u);
}

TEST(ArchiveStore, AddsAtTheEndAndKeepsFieldsTextsAndOffsetsWhole)
{
    ArchiveStore store;
    fill(store);
    EXPECT_EQ(contents(store), filled);
    // Name fields keep all 8 bytes, texts every byte, NULs included.
    store.addKey(3, fillName("ABC\0XYZ\0"s), "a\0b\xFF"s, -5);
    EXPECT_EQ(field(store.keyName(3, 1)), "ABC\0XYZ\0"s);
    EXPECT_EQ(store.keyText(3, 1), "a\0b\xFF"s);
    EXPECT_EQ(store.keyOffset(3, 1), -5);
}

TEST(ArchiveStore, SetsOneFieldOfOneEntry)
{
    ArchiveStore store;
    fill(store);
    store.setTableName(2, makeName("C"));
    store.setKeyName(2, 3, makeName("A9"));
    store.setKeyText(2, 1, "changed");
    store.setKeyText(1, 2, "");
    store.setKeyOffset(1, 1, 99);
    EXPECT_EQ(contents(store), (Contents{
                                   {"MAIN", "K1|one|99", "K2||12"},
                                   {"C", "A1|changed|0", "A2||0", "A9|a three|23"},
                                   {"B"},
                               }));
}

// An empty text takes no room, in a store that holds no text yet (which has
// no room to point into) as in one that does.
TEST(ArchiveStore, AnEmptyTextTakesNoRoom)
{
    ArchiveStore store;
    store.setUpEmpty();
    store.addKey(1, makeName("K1"), "", 0);
    EXPECT_EQ(store.textBytesHeld(), 0u);
    store.addKey(1, makeName("K2"), "two", 0);
    const std::size_t held = store.textBytesHeld();
    store.setKeyText(1, 1, std::string());
    store.addKey(1, makeName("K3"), "", 0);
    EXPECT_EQ(store.textBytesHeld(), held);
    EXPECT_EQ(contents(store), (Contents{{"MAIN", "K1||0", "K2|two|0", "K3||0"}}));
}

TEST(ArchiveStore, RemovingClosesTheGap)
{
    ArchiveStore store;
    fill(store);
    store.removeKey(2, 1);
    EXPECT_EQ(contents(store), (Contents{{"MAIN", "K1|one|11", "K2|two|12"}, {"A", "A2||0", "A3|a three|23"}, {"B"}}));
    store.removeKey(2, 2);
    store.removeKey(1, 1);
    EXPECT_EQ(contents(store), (Contents{{"MAIN", "K2|two|12"}, {"A", "A2||0"}, {"B"}}));

    fill(store);
    store.removeTable(2);
    EXPECT_EQ(contents(store), (Contents{{"MAIN", "K1|one|11", "K2|two|12"}, {"B"}}));
    // A table or key added where one was removed starts without keys or text.
    store.addTable(makeName("N"));
    store.addKey(3, makeName("N1"));
    store.addKey(2, makeName("B1"));
    EXPECT_EQ(contents(store), (Contents{{"MAIN", "K1|one|11", "K2|two|12"}, {"B", "B1||0"}, {"N", "N1||0"}}));
}

TEST(ArchiveStore, ExchangedEntriesTradeSlotsWithAllTheyHold)
{
    ArchiveStore store;
    fill(store);
    store.exchangeTables(2, 3);
    EXPECT_EQ(contents(store), (Contents{filled[0], filled[2], filled[1]}));
    store.exchangeTables(3, 2);
    EXPECT_EQ(contents(store), filled);

    store.exchangeKeys(2, 1, 3);
    EXPECT_EQ(contents(store), (Contents{filled[0], {"A", "A3|a three|23", "A2||0", "A1|a one|0"}, filled[2]}));

    // Table 1 trades like any other; keeping MAIN first is the callers' rule.
    store.exchangeTables(1, 3);
    EXPECT_EQ(cString(store.tableName(1)), "B");
    EXPECT_EQ(store.keyCount(1), 0);
    EXPECT_EQ(store.keyText(3, 2), "two");
}

TEST(ArchiveStore, HoldsItsFullCapacity)
{
    ArchiveStore store;
    store.setUpEmpty();
    for (int t = 2; t <= ArchiveStore::maxTables; ++t)
        store.addTable(makeName("T" + std::to_string(t)));
    for (int k = 1; k <= ArchiveStore::maxKeys; ++k) {
        store.addKey(1, makeName(std::to_string(k)), "first " + std::to_string(k));
        store.addKey(100, makeName(std::to_string(k)), "last " + std::to_string(k));
    }
    EXPECT_EQ(store.tableCount(), 100);
    EXPECT_EQ(store.keyText(1, 3000), "first 3000");
    EXPECT_EQ(store.keyText(100, 1), "last 1");
    EXPECT_EQ(store.keyText(100, 3000), "last 3000");
    store.exchangeTables(1, 100);
    EXPECT_EQ(store.keyText(1, 3000), "last 3000");
    EXPECT_EQ(store.keyText(100, 3000), "first 3000");
}

// A store that expects a large archive moves its key records into large
// pages at a table's 1000th key: every key held before, in any area of
// records, keeps its name, offset and text, and so does the key being added.
TEST(ArchiveStore, ALargeArchiveKeepsEveryKeyWhenItsRecordsMove)
{
    ArchiveStore large, plain;
    large.expectTexts(16 * 1024 * 1024);
    for (ArchiveStore* store : {&large, &plain}) {
        store->setUpEmpty();
        store->addTable(makeName("A"));
        store->addTable(makeName("B"));
        for (int k = 1; k <= 999; ++k)
            store->addKey(2, makeName("A" + std::to_string(k)), "a" + std::to_string(k), k);
        store->addKey(1, makeName("M"), "main");
        // B's records then lie in the area that A had first.
        store->exchangeTables(2, 3);
        for (int k = 1; k <= 1200; ++k) {
            const std::string text = "b" + std::to_string(k);
            std::memcpy(store->textRoom(text.size()), text.data(), text.size());
            store->addKeyFromRoom(2, makeName("B" + std::to_string(k)), text.size());
        }
    }
    EXPECT_EQ(large.keyCount(2), 1200);
    EXPECT_EQ(large.keyText(2, 1000), "b1000");
    EXPECT_EQ(large.keyOffset(3, 999), 999);
    EXPECT_EQ(contents(large), contents(plain));
}

TEST(ArchiveStore, TextsMayComeFromTheStoreItself)
{
    ArchiveStore store;
    fill(store);
    store.addKey(3, makeName("COPY"), store.keyText(2, 3));
    store.setKeyText(1, 1, store.keyText(1, 2));
    store.setKeyText(1, 2, store.keyText(1, 2).substr(1));
    EXPECT_EQ(contents(store)[0], (std::vector<std::string>{"MAIN", "K1|two|11", "K2|wo|12"}));
    EXPECT_EQ(store.keyText(3, 1), "a three");
}

TEST(ArchiveStore, TextsMadeInTheRoomItGives)
{
    ArchiveStore store;
    fill(store);
    std::memcpy(store.textRoom(10), "made here!", 10);
    store.setKeyTextFromRoom(2, 2, 4);
    std::memcpy(store.textRoom(3), "new", 3);
    store.setKeyTextFromRoom(2, 1, 0);
    EXPECT_EQ(contents(store)[1], (std::vector<std::string>{"A", "A1||0", "A2|made|0", "A3|a three|23"}));

    // Texts reserved together lie in one block of just their size.
    ArchiveStore reserved;
    reserved.setUpEmpty();
    reserved.reserveTexts(3, 300);
    const std::size_t held = reserved.textBytesHeld();
    EXPECT_LT(held, 400u);
    for (int k = 1; k <= 3; ++k) {
        const std::string text(100, char('0' + k));
        reserved.addKey(1, makeName("K" + std::to_string(k)));
        std::memcpy(reserved.textRoom(text.size()), text.data(), text.size());
        reserved.setKeyTextFromRoom(1, k, text.size());
    }
    EXPECT_EQ(reserved.textBytesHeld(), held);
    EXPECT_EQ(reserved.keyText(1, 3), std::string(100, '3'));
}

// Lengths of one byte and of several are kept apart from the texts' bytes.
TEST(ArchiveStore, TextsOfAnyLength)
{
    ArchiveStore store;
    store.setUpEmpty();
    const std::size_t lengths[] = {1, 127, 128, 300, 16383, 16384, 70000, 2'100'000};
    for (const std::size_t length : lengths) {
        std::string text(length, '\0');
        for (std::size_t i = 0; i < length; ++i)
            text[i] = char(i * 7 + length);
        store.addKey(1, makeName(std::to_string(length)), text);
    }
    for (int k = 1; k <= store.keyCount(1); ++k) {
        const std::size_t length = lengths[k - 1];
        ASSERT_EQ(store.keyText(1, k).size(), length);
        for (std::size_t i = 0; i < length; ++i)
            ASSERT_EQ(store.keyText(1, k)[i], char(i * 7 + length)) << length << " at " << i;
    }
}

// Keys that share a text hold its bytes once; a key given another text gets
// bytes of its own and the others keep theirs, and compaction keeps the
// shared text shared.
TEST(ArchiveStore, SharedTextsAreHeldOnceUntilOneChanges)
{
    ArchiveStore store;
    store.setUpEmpty();
    store.addTable(makeName("OTHER"));
    const std::string big(100'000, 'x');
    store.addKey(1, makeName("K1"), big);
    for (int k = 2; k <= 3000; ++k) {
        store.addKey(1, makeName("K" + std::to_string(k)));
        store.shareKeyText(1, k, 1, 1);
    }
    store.addKey(2, makeName("O"));
    store.shareKeyText(2, 1, 1, 1000);
    const std::size_t held = store.textBytesHeld();
    EXPECT_LT(held, 2 * big.size());
    EXPECT_EQ(store.keyText(2, 1), big);

    // Each key in turn is given a text of its own, the other keys keep the
    // shared one, and the bytes held stay bounded: once the keys that hold it
    // are few, the shared text is copied once by compaction.
    for (int k = 1; k <= 3000; k += 7) {
        store.setKeyText(1, k, std::to_string(k));
        ASSERT_EQ(store.keyText(1, k), std::to_string(k));
        ASSERT_EQ(store.keyText(1, k + 1), big) << k;
        ASSERT_LE(store.textBytesHeld(), 8 * big.size()) << k;
    }
    for (int round = 0; round < 40; ++round)
        store.setKeyText(1, 1, big + std::to_string(round));
    EXPECT_LE(store.textBytesHeld(), 8 * big.size());
    EXPECT_EQ(store.keyText(1, 3), big);
    EXPECT_EQ(store.keyText(1, 3).data(), store.keyText(2, 1).data());

    // Removing keys that share a text keeps it for the others; it goes
    // with the last of them.
    while (store.keyCount(1) > 0)
        store.removeKey(1, 1);
    EXPECT_EQ(store.keyText(2, 1), big);
    store.removeTable(2);
    for (int round = 0; round < 40; ++round) {
        store.addKey(1, makeName("R"), big + std::to_string(round));
        store.removeKey(1, 1);
    }
    EXPECT_LT(store.textBytesHeld(), 4 * big.size());
}

// A text that changes is written anew; once most of the bytes held are texts
// no key uses, the texts in use are kept together again, so memory stays
// within a small multiple of the texts in use.
TEST(ArchiveStore, TextsChangedOftenTakeBoundedMemory)
{
    ArchiveStore store;
    fill(store);
    const std::string big(100'000, 'x');
    for (int round = 0; round < 200; ++round) {
        store.setKeyText(1, 1, big + std::to_string(round));
        EXPECT_LE(store.textBytesHeld(), 8 * big.size()) << "round " << round;
    }
    EXPECT_EQ(store.keyText(1, 1), big + "199");
    EXPECT_EQ(contents(store)[1], filled[1]);

    // Removing keys and tables drops their texts in the same way.
    for (int round = 0; round < 50; ++round) {
        store.addTable(makeName("GONE"));
        store.addKey(store.tableCount(), makeName("G"), big);
        store.addKey(2, makeName("G"), big);
        store.removeTable(store.tableCount());
        store.removeKey(2, 4);
        EXPECT_LE(store.textBytesHeld(), 8 * big.size()) << "round " << round;
    }
    EXPECT_EQ(contents(store)[1], filled[1]);
    EXPECT_EQ(store.tableCount(), 3);
}

namespace {

// The same archive as plain lists, changed by the obvious code.
struct ModelTable {
    std::string name;
    struct Key {
        std::string name, text;
        std::int32_t offset;
    };
    std::vector<Key> keys;
};

// Where the store differs from the lists first, "" when it holds the same.
std::string difference(const ArchiveStore& store, const std::vector<ModelTable>& model)
{
    if (store.tableCount() != int(model.size()))
        return "table count " + std::to_string(store.tableCount());
    for (int t = 1; t <= store.tableCount(); ++t) {
        const ModelTable& table = model[std::size_t(t - 1)];
        const std::string where = "table " + std::to_string(t);
        if (cString(store.tableName(t)) != table.name)
            return where + " name " + cString(store.tableName(t));
        if (store.keyCount(t) != int(table.keys.size()))
            return where + " key count " + std::to_string(store.keyCount(t));
        std::int64_t lengths = 0;
        for (const ModelTable::Key& key : table.keys)
            lengths += std::int64_t(key.text.size());
        if (store.textLengths(t) != lengths)
            return where + " text lengths " + std::to_string(store.textLengths(t));
        for (int k = 1; k <= store.keyCount(t); ++k) {
            const ModelTable::Key& key = table.keys[std::size_t(k - 1)];
            if (cString(store.keyName(t, k)) != key.name || store.keyText(t, k) != key.text
                || store.keyOffset(t, k) != key.offset)
                return where + " key " + std::to_string(k) + " " + cString(store.keyName(t, k));
        }
    }
    return {};
}

} // namespace

// Every member function, called in any order with texts of any size, does
// to the store what the same step does to plain lists: texts moved by
// compaction, tables whose record areas were traded and keys that closed a
// gap all keep what they held.
TEST(ArchiveStore, AgreesWithPlainListsOverLongSequences)
{
    std::mt19937 random(20261213);
    const auto below = [&random](std::size_t n) { return std::size_t(random() % n); };
    const auto textOf = [&](int step) {
        // Mostly short texts, now and then one long enough to fill blocks
        // and make the replaced ones mostly holes.
        const std::size_t lengths[] = {0, 1, 40, 127, 128, 3000};
        const std::size_t length = below(16) == 0 ? 70'000 : lengths[below(std::size(lengths))];
        std::string text = std::to_string(step) + ":";
        text.resize(std::max(text.size(), length), char('a' + step % 26));
        return text;
    };

    ArchiveStore store;
    store.setUpEmpty();
    std::vector<ModelTable> model{{"MAIN", {}}};
    std::size_t leastHeld = SIZE_MAX;
    std::size_t mostHeld = 0;
    for (int step = 0; step < 3000; ++step) {
        const auto tables = int(model.size());
        const int t = int(below(model.size())) + 1;
        auto& keys = model[std::size_t(t - 1)].keys;
        const auto count = int(keys.size());
        const int k = count > 0 ? int(below(keys.size())) + 1 : 0;
        const std::string name = "N" + std::to_string(step);
        switch (below(10)) {
        case 0:
            if (tables < 12) {
                store.addTable(makeName(name));
                model.push_back({name, {}});
            }
            break;
        case 1:
            if (tables > 1) {
                store.removeTable(t);
                model.erase(model.begin() + (t - 1));
            }
            break;
        case 2: {
            const int other = int(below(model.size())) + 1;
            store.exchangeTables(t, other);
            std::swap(model[std::size_t(t - 1)], model[std::size_t(other - 1)]);
            break;
        }
        case 3:
            store.setTableName(t, makeName(name));
            model[std::size_t(t - 1)].name = name;
            break;
        case 4: {
            const std::string text = textOf(step);
            store.addKey(t, makeName(name), text, step);
            keys.push_back({name, text, step});
            break;
        }
        case 5: {
            // Made in the room, as the import makes its texts: given more
            // room than it takes.
            const std::string text = textOf(step);
            std::memcpy(store.textRoom(text.size() + 3), text.data(), text.size());
            store.addKeyFromRoom(t, makeName(name), text.size());
            keys.push_back({name, text, 0});
            break;
        }
        case 6:
            if (k > 0) {
                store.removeKey(t, k);
                keys.erase(keys.begin() + (k - 1));
            }
            break;
        case 7:
            if (k > 0) {
                const int other = int(below(keys.size())) + 1;
                store.exchangeKeys(t, k, other);
                std::swap(keys[std::size_t(k - 1)], keys[std::size_t(other - 1)]);
            }
            break;
        case 8:
            // A text shared with a key of any table, the key's own included.
            if (k > 0) {
                const int from = int(below(model.size())) + 1;
                const auto& fromKeys = model[std::size_t(from - 1)].keys;
                if (!fromKeys.empty()) {
                    const int fromKey = int(below(fromKeys.size())) + 1;
                    store.shareKeyText(t, k, from, fromKey);
                    keys[std::size_t(k - 1)].text = fromKeys[std::size_t(fromKey - 1)].text;
                }
            }
            break;
        default:
            if (k > 0) {
                // Replaced, emptied, or set to the end of a text of the store's
                // own, the key's included.
                const std::size_t kind = below(4);
                const std::string_view own = store.keyText(t, int(below(keys.size())) + 1);
                const std::string text = kind == 0   ? ""
                                         : kind == 1 ? std::string(own.substr(own.empty() ? 0 : 1))
                                                     : textOf(step);
                if (kind == 1)
                    store.setKeyText(t, k, own.substr(own.empty() ? 0 : 1));
                else
                    store.setKeyText(t, k, text);
                keys[std::size_t(k - 1)].text = text;
            }
            break;
        }
        ASSERT_EQ(difference(store, model), "") << "after step " << step;
        const std::size_t held = store.textBytesHeld();
        mostHeld = std::max(mostHeld, held);
        if (held < mostHeld)
            leastHeld = std::min(leastHeld, held);
    }
    // The bytes held went down at some point: texts were compacted, not
    // only written anew.
    EXPECT_LT(leastHeld, mostHeld);
}

} // namespace tavrendel
