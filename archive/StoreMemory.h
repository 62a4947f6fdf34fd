#pragma once

#include <cstddef>
#include <memory>

namespace tavrendel {

// Memory for the store's large areas: its blocks of texts, and its block
// of key records. Where the system offers large pages (Linux's transparent
// huge pages, 2 MiB), an area of at least that size is aligned to one, made
// of whole ones, and the system is asked to back it with them: it then costs
// one page fault for every 2 MiB that is first touched, rather than one for
// every 4 KiB, and those faults are most of what filling a fresh store with
// a large archive spends beyond reading and decoding it (on some virtual
// machines a fault of a 4 KiB page costs fifty times what copying it does).
// A large page is backed whole once any byte of it is written, so an area
// takes at most 2 MiB more than what is written reaches; its last page is
// whole too, since no large page is given past the advised range, and the
// end of the area would fault 4 KiB at a time. A region of 2 MiB in which
// any 4 KiB page was touched before the advice keeps ordinary pages: an area
// is advised before its first write, or not at all.
// Elsewhere, and for smaller areas, it is ordinary memory. Either way no
// page is backed before it is written.
namespace storememory {

// Gives an area back as it was allocated.
struct Release {
    std::size_t alignment = 0; // 0 for ordinary memory
    void operator()(unsigned char* bytes) const;
};

using Area = std::unique_ptr<unsigned char[], Release>;

// An area of at least size bytes, not filled, in large pages where the
// system offers them. Throws std::bad_alloc as new does.
Area allocate(std::size_t size);

// An area of size bytes in ordinary pages: for memory of which it is known
// only later whether much of it will be used.
Area allocateOrdinary(std::size_t size);

} // namespace storememory

} // namespace tavrendel
