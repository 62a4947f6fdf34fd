#include "archive/StoreMemory.h"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tavrendel {

namespace storememory {

namespace {

// The size of a large page, and of the smallest block that asks for them.
constexpr std::size_t largePage = std::size_t(2) << 20;

} // namespace

void Release::operator()(unsigned char* bytes) const
{
    if (alignment == 0)
        delete[] bytes;
    else
        ::operator delete[](bytes, std::align_val_t(alignment));
}

Area allocate(std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (size >= largePage) {
        const std::size_t whole = (size + largePage - 1) / largePage * largePage;
        Area area(static_cast<unsigned char*>(::operator new[](whole, std::align_val_t(largePage))),
                  Release{largePage});
        // Advice only: a system without large pages, or that keeps them for
        // other uses, answers with an error and ordinary pages.
        ::madvise(area.get(), whole, MADV_HUGEPAGE);
        return area;
    }
#endif
    return allocateOrdinary(size);
}

Area allocateOrdinary(std::size_t size)
{
    return Area(new unsigned char[size], Release{});
}

} // namespace storememory

} // namespace tavrendel
