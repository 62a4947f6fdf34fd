#pragma once

#include <cstddef>
#include <memory>

namespace tavrendel {

// Memory for the store's large areas: its blocks of texts, and its block
// of key records. Where the system offers large pages (Linux's transparent
// huge pages, 2 MiB), an area of at least that size is aligned to one and
// the system is asked to back it with them (the records' block only once a
// large archive comes): it then costs one page fault for every 2 MiB that is
// first touched, rather than one for every 4 KiB, and those faults are most
// of what filling a fresh store with a large archive spends beyond reading
// and decoding it. A large page is backed whole once any byte of it is
// written, so an area takes at most 2 MiB more than what is written reaches.
// Elsewhere, and for smaller areas, it is ordinary memory. Either way no
// page is backed before it is written.
namespace storememory {

// Gives an area back as it was allocated.
struct Release {
    std::size_t alignment = 0; // 0 for ordinary memory
    void operator()(unsigned char* bytes) const;
};

using Area = std::unique_ptr<unsigned char[], Release>;

// An area of size bytes, not filled. Throws std::bad_alloc as new does.
Area allocate(std::size_t size);

// An area of size bytes as allocate gives it, but in ordinary pages until
// adviseLargePages asks for large ones: for memory of which it is known only
// later whether much will be used.
Area allocateAligned(std::size_t size);
void adviseLargePages(unsigned char* bytes, std::size_t size);

} // namespace storememory

} // namespace tavrendel
