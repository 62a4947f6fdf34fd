#include "files/Memory.h"
#include "files/Files.h"

#include <limits>

namespace tavrendel {

namespace {

// Allocations that together take less than this are not held against the
// memory available: asking the system costs more than they could matter.
constexpr std::uint64_t unchecked = 8 * 1024 * 1024;

} // namespace

void MemoryBudget::take(std::uint64_t bytes)
{
    taken_ += bytes;
    if (!left_) {
        if (taken_ < unchecked)
            return;
        // What was taken before is already in the process's memory.
        left_ = memoryAvailable().value_or(std::numeric_limits<std::uint64_t>::max());
    }
    if (bytes > *left_)
        throw MemoryShortage("it needs " + std::to_string(bytes) + " bytes of memory, and this process may take only "
                             + std::to_string(*left_) + " more");
    *left_ -= bytes;
}

std::string outOfMemoryReason(const std::bad_alloc& failure)
{
    if (const auto* shortage = dynamic_cast<const MemoryShortage*>(&failure))
        return shortage->what();
    return outOfMemory().message;
}

} // namespace tavrendel
