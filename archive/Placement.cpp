#include "archive/Placement.h"

#include <utility>

namespace placement {
namespace {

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

void reSortKeytables(ArchiveStore& store, std::int32_t addedTable, const Step& step)
{
    std::int32_t t = addedTable;
    for (;;) {
        if (t > 2 && nameLess(store.keytableNames[t], store.keytableNames[t - 1])) {
            exchangeTables(store, t, t - 1);
            step(t, t - 1);
            --t;
        } else if (t < store.keytableCount && nameLess(store.keytableNames[t + 1], store.keytableNames[t])) {
            exchangeTables(store, t, t + 1);
            step(t, t + 1);
            ++t;
        } else {
            break;
        }
    }
}

void reSortKeys(ArchiveStore& store, int t, std::int32_t addedKey, const Step& step)
{
    std::int32_t k = addedKey;
    for (;;) {
        if (k > 1 && nameLess(store.keyRecords(t, k).name, store.keyRecords(t, k - 1).name)) {
            exchangeKeys(store, t, k, k - 1);
            step(k, k - 1);
            --k;
        } else if (k < store.keyCounts[t] && nameLess(store.keyRecords(t, k + 1).name, store.keyRecords(t, k).name)) {
            exchangeKeys(store, t, k, k + 1);
            step(k, k + 1);
            ++k;
        } else {
            break;
        }
    }
}

} // namespace placement
