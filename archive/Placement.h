#pragma once

#include "archive/ArchiveStore.h"
#include "window/Controls.h"

#include <cstdint>

// Sorted placement: moves the one table or key that was just added or renamed
// to its place in ascending order of visible names, one exchange with a
// neighbour at a time, in the store and in its list together. Neither
// operation sorts a whole list, so an unsorted archive as read from a file
// only changes locally.
namespace placement {

// Ordinal order of visible names: by character code, the shorter first when
// one is the start of the other. No case folding, no trimming.
bool nameLess(const NameField& a, const NameField& b);

// Exchanges tables a and b through the exchange slots: name field, key count
// and all key slots, also those beyond the counts.
void exchangeTables(ArchiveStore& store, int a, int b);
// Exchanges keys a and b of table t through record (0, 0).
void exchangeKeys(ArchiveStore& store, int t, int a, int b);

// Moves table addedTable (2 .. keytableCount) to its place; "MAIN" in slot 1
// is never passed. The list is hidden during the moves.
void reSortKeytables(ArchiveStore& store, ListBox& Keytables, std::int32_t addedTable);
// Moves key addedKey of the table selected in Keytables to its place.
void reSortKeys(ArchiveStore& store, const ListBox& Keytables, ListBox& Keys, std::int32_t addedKey);

} // namespace placement
