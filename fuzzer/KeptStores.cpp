#include "KeptStores.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace tavrendel {

namespace keptstores {
namespace {

// Aligned as a large page, as the store asks its records to be: one block
// serves a plain new and an aligned one alike.
constexpr std::size_t keptAlignment = std::size_t(2) << 20;

std::size_t roundedUp(std::size_t size, std::size_t alignment)
{
    return (size + alignment - 1) / alignment * alignment;
}

// Two are enough: a target holds at most two stores at once.
struct KeptBlock {
    void* block = nullptr;
    bool inUse = false;
};
KeptBlock keptBlocks[2];

bool allocate(KeptBlock& kept)
{
    if (!kept.block) {
        // The bytes past a store's block stay poisoned, as a red zone.
        const std::size_t rounded = roundedUp(storeBytes, keptAlignment);
        kept.block = std::aligned_alloc(keptAlignment, rounded);
        if (kept.block)
            ASAN_POISON_MEMORY_REGION(kept.block, rounded);
    }
    return kept.block != nullptr;
}

} // namespace

void (*onHandOver)(std::int64_t change) = nullptr;

void prepare()
{
    for (KeptBlock& kept : keptBlocks)
        allocate(kept);
}

} // namespace keptstores

} // namespace tavrendel

using tavrendel::keptstores::keptAlignment;
using tavrendel::keptstores::keptBlocks;
using tavrendel::keptstores::storeBytes;

namespace {

// A kept block for a request of its size, when one is free.
void* keptBlockFor(std::size_t size)
{
    if (size == storeBytes) {
        for (auto& kept : keptBlocks) {
            if (kept.inUse)
                continue;
            if (!tavrendel::keptstores::allocate(kept))
                break;
            kept.inUse = true;
            ASAN_UNPOISON_MEMORY_REGION(kept.block, size);
            if (tavrendel::keptstores::onHandOver)
                tavrendel::keptstores::onHandOver(std::int64_t(size));
            return kept.block;
        }
    }
    return nullptr;
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* kept = keptBlockFor(size))
        return kept;
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

// The aligned forms too, which the store's records and its large blocks of
// texts use: the records get a kept block, the others come from
// aligned_alloc, which free gives back.
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (std::size_t(alignment) <= keptAlignment) {
        if (void* kept = keptBlockFor(size))
            return kept;
    }
    const auto align = std::max(std::size_t(alignment), sizeof(void*));
    if (void* block =
            std::aligned_alloc(align, tavrendel::keptstores::roundedUp(std::max<std::size_t>(size, 1), align)))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    operator delete(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    operator delete(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    operator delete(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    operator delete(block);
}

void operator delete(void* block) noexcept
{
    for (auto& kept : keptBlocks) {
        if (block && block == kept.block) {
            kept.inUse = false;
            ASAN_POISON_MEMORY_REGION(kept.block, storeBytes);
            if (tavrendel::keptstores::onHandOver)
                tavrendel::keptstores::onHandOver(-std::int64_t(storeBytes));
            return;
        }
    }
    std::free(block);
}

// The other plain forms go the same way, so that every new meets its delete.
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}
void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    operator delete(block);
}
void operator delete[](void* block) noexcept
{
    operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    operator delete(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    operator delete(block);
}
