#include "files/Memory.h"

#include <algorithm>

#include <windows.h>

namespace tavrendel {

// Windows refuses an allocation that it cannot back with memory or the page
// file, so what it has left of both, and of this process's address space,
// is what the process may still take.
std::optional<std::uint64_t> memoryAvailable()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return std::nullopt;
    return std::min<std::uint64_t>(status.ullAvailPageFile, status.ullAvailVirtual);
}

} // namespace tavrendel
