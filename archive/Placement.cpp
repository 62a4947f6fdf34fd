#include "archive/Placement.h"

#include <utility>

namespace placement {
namespace {

// Exchanges the texts of entries i and j of a list; the entries are not made
// again from the store.
void exchangeEntries(ListBox& list, int i, int j)
{
    std::string first = list.entryText(i);
    list.setEntryText(i, list.entryText(j));
    list.setEntryText(j, first);
}

// Copies through the exchange slot. Records are moved rather than copied:
// the result is the same, and a table step moves 3000 of them.
template<typename T>
void exchangeThrough(T& temporary, T& a, T& b)
{
    temporary = std::move(a);
    a = std::move(b);
    b = std::move(temporary);
}

} // namespace

bool nameLess(const NameField& a, const NameField& b)
{
    // std::string compares chars as unsigned char through char_traits<char>,
    // which is the ordinal order by character code.
    return cString(a) < cString(b);
}

void exchangeTables(ArchiveStore& store, int a, int b)
{
    exchangeThrough(store.keytableNames[0], store.keytableNames[a], store.keytableNames[b]);
    exchangeThrough(store.keyCounts[0], store.keyCounts[a], store.keyCounts[b]);
    for (int i = 1; i <= ArchiveStore::maxKeys; ++i)
        exchangeThrough(store.keyRecords(0, 0), store.keyRecords(a, i), store.keyRecords(b, i));
}

void exchangeKeys(ArchiveStore& store, int t, int a, int b)
{
    exchangeThrough(store.keyRecords(0, 0), store.keyRecords(t, a), store.keyRecords(t, b));
}

void reSortKeytables(ArchiveStore& store, ListBox& Keytables, std::int32_t addedTable)
{
    Keytables.hide();
    std::int32_t t = addedTable;
    for (;;) {
        if (t > 2 && nameLess(store.keytableNames[t], store.keytableNames[t - 1])) {
            exchangeTables(store, t, t - 1);
            exchangeEntries(Keytables, t - 1, t - 2);
            Keytables.setSelectedIndex(t - 2);
            --t;
        } else if (t < store.keytableCount && nameLess(store.keytableNames[t + 1], store.keytableNames[t])) {
            exchangeTables(store, t, t + 1);
            exchangeEntries(Keytables, t - 1, t);
            Keytables.setSelectedIndex(t);
            ++t;
        } else {
            break;
        }
    }
    Keytables.show();
}

void reSortKeys(ArchiveStore& store, const ListBox& Keytables, ListBox& Keys, std::int32_t addedKey)
{
    Keys.hide();
    std::int32_t k = addedKey;
    for (;;) {
        const int t = Keytables.selectedIndex() + 1;
        if (k > 1 && nameLess(store.keyRecords(t, k).name, store.keyRecords(t, k - 1).name)) {
            exchangeKeys(store, t, k, k - 1);
            exchangeEntries(Keys, k - 1, k - 2);
            Keys.setSelectedIndex(k - 2);
            --k;
        } else if (k < store.keyCounts[t] && nameLess(store.keyRecords(t, k + 1).name, store.keyRecords(t, k).name)) {
            exchangeKeys(store, t, k, k + 1);
            exchangeEntries(Keys, k - 1, k);
            Keys.setSelectedIndex(k);
            ++k;
        } else {
            break;
        }
    }
    Keys.show();
}

} // namespace placement
