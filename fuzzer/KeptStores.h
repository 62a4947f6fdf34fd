#pragma once

#include "archive/ArchiveStore.h"

#include <cstddef>
#include <cstdint>

namespace tavrendel {

// Every archive store allocates its records as one block of the same size,
// at full capacity. Under AddressSanitizer a block that large is mapped
// afresh for each store and unmapped when freed, so the kernel clears every
// page a store touches, for every input: that made the fuzzers some 20 times
// slower. KeptStores.cpp replaces the global operator new and delete so that
// blocks of that size are kept between inputs instead, for the aligned
// form that the store uses as for the plain one (and the other aligned
// forms are replaced too, so that every new meets its delete). Poisoned
// bytes still guard their ends, and a block is poisoned while no store uses
// it, so a use after free still shows.
namespace keptstores {

constexpr std::size_t storeBytes = ArchiveStore::recordBlockBytes;

// Allocates the kept blocks now, before a target starts counting what it
// allocates; otherwise they are allocated when first asked for.
void prepare();

// Called with +storeBytes when a store takes a kept block and -storeBytes
// when it gives it back, for a target that counts the bytes held.
extern void (*onHandOver)(std::int64_t change);

} // namespace keptstores

} // namespace tavrendel
