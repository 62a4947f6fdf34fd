/*
 * Moves one table or key to its ordinal place by exchanging it with a neighbour until neither
 * neighbour is out of order. The step callback is called after each exchange in the store, so a
 * caller's list follows every move before the next comparison.
 */
#include "archive/Placement.h"

namespace tavrendel {

namespace placement {

bool nameLess(const NameField& a, const NameField& b)
{
    // std::string compares chars as unsigned char through char_traits<char>,
    // which is the ordinal order by character code.
    return cString(a) < cString(b);
}

void reSortKeytables(ArchiveStore& store, std::int32_t addedTable, const Step& step)
{
    std::int32_t t = addedTable;
    for (;;) {
        // Slot 1 is never compared, so table 2 cannot pass it. Example: with B, C and A in slots 2
        // to 4 and slot 4 passed, A passes C and then B, reporting steps 4→3 and then 3→2.
        if (t > 2 && nameLess(store.tableName(t), store.tableName(t - 1))) {
            store.exchangeTables(t, t - 1);
            step(t, t - 1);
            --t;
        } else if (t < store.tableCount() && nameLess(store.tableName(t + 1), store.tableName(t))) {
            store.exchangeTables(t, t + 1);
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
        // Keys start at slot 1, so only the first key has no lower neighbour.
        if (k > 1 && nameLess(store.keyName(t, k), store.keyName(t, k - 1))) {
            store.exchangeKeys(t, k, k - 1);
            step(k, k - 1);
            --k;
        } else if (k < store.keyCount(t) && nameLess(store.keyName(t, k + 1), store.keyName(t, k))) {
            store.exchangeKeys(t, k, k + 1);
            step(k, k + 1);
            ++k;
        } else {
            break;
        }
    }
}

} // namespace placement

} // namespace tavrendel
