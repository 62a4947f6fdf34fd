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
    if (size < largePage)
        return Area(new unsigned char[size], Release{});
    Area area = allocateAligned(size);
    adviseLargePages(area.get(), size);
    return area;
}

Area allocateAligned(std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (size >= largePage)
        return Area(static_cast<unsigned char*>(::operator new[](size, std::align_val_t(largePage))),
                    Release{largePage});
#endif
    return Area(new unsigned char[size], Release{});
}

void adviseLargePages([[maybe_unused]] unsigned char* bytes, [[maybe_unused]] std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Advice only: a system without large pages, or that keeps them for
    // other uses, answers with an error and ordinary pages; an area that is
    // not aligned to them gets them only where it covers one whole.
    ::madvise(bytes, size, MADV_HUGEPAGE);
#endif
}

} // namespace storememory

} // namespace tavrendel
