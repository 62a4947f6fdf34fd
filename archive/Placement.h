#pragma once

#include "archive/ArchiveStore.h"

#include <cstdint>
#include <functional>

namespace tavrendel {

// Sorted placement: moves the one table or key that was just added or renamed
// to its place in ascending order of visible names, one exchange with a
// neighbour at a time. Neither operation sorts a whole list, so an unsorted
// archive as read from a file only changes locally.
//
// The store knows no list boxes: after each exchange in the store, placement
// reports it, so that the caller mirrors the step in its list before the
// next comparison.
namespace placement {

// Ordinal order of visible names: by character code, the shorter first when
// one is the start of the other. No case folding, no trimming.
bool nameLess(const NameField& a, const NameField& b);

// Told of one step: the entry that stood in slot `from` now stands in slot
// `to`, a neighbour of it, and the neighbour took its old slot.
using Step = std::function<void(std::int32_t from, std::int32_t to)>;

// Moves table addedTable (2 .. tableCount) to its place; "MAIN" in slot 1
// is never passed.
void reSortKeytables(ArchiveStore& store, std::int32_t addedTable, const Step& step);
// Moves key addedKey of table t to its place.
void reSortKeys(ArchiveStore& store, int t, std::int32_t addedKey, const Step& step);

} // namespace placement

} // namespace tavrendel
