#include "files/Memory.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace tavrendel {

namespace {

// The first number in a file of the system, or nothing when the file cannot
// be read or holds none ("max" of an unlimited cgroup).
std::optional<std::uint64_t> numberIn(const std::string& fileName)
{
    std::ifstream file(fileName);
    std::uint64_t value = 0;
    if (file >> value)
        return value;
    return std::nullopt;
}

// The least that the memory cgroups of this process leave, from its own
// group up to the root: cgroup v2 (memory.max, memory.current), or the
// memory controller of cgroup v1 (memory.limit_in_bytes,
// memory.usage_in_bytes) where the system still has one.
std::optional<std::uint64_t> cgroupLeft()
{
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    std::optional<std::uint64_t> left;
    while (std::getline(groups, line)) {
        // hierarchy-ID:controllers:path, the controllers empty for v2.
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const bool v2 = line.starts_with("0::");
        if (!v2 && controllers != "memory")
            continue;
        const std::string root = v2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
        const std::string most = v2 ? "/memory.max" : "/memory.limit_in_bytes";
        const std::string current = v2 ? "/memory.current" : "/memory.usage_in_bytes";
        std::string group = line.substr(second + 1);
        while (!group.empty()) {
            const std::string folder = root + (group == "/" ? std::string() : group);
            const std::optional<std::uint64_t> limit = numberIn(folder + most);
            const std::optional<std::uint64_t> used = numberIn(folder + current);
            if (limit && used) {
                const std::uint64_t free = *limit > *used ? *limit - *used : 0;
                left = std::min(left.value_or(free), free);
            }
            if (group == "/")
                break;
            group.erase(std::max<std::size_t>(group.rfind('/'), 1));
        }
    }
    return left;
}

std::optional<std::uint64_t> addressSpaceLeft()
{
    rlimit space{};
    if (::getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    // The first number of statm is the size of the address space, in pages.
    const std::optional<std::uint64_t> pages = numberIn("/proc/self/statm");
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (!pages || pageSize <= 0)
        return std::nullopt;
    const std::uint64_t size = *pages * std::uint64_t(pageSize);
    return std::uint64_t(space.rlim_cur) > size ? std::uint64_t(space.rlim_cur) - size : 0;
}

std::optional<std::uint64_t> systemAvailable()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string field;
    std::uint64_t kilobytes = 0;
    while (meminfo >> field >> kilobytes) {
        if (field == "MemAvailable:")
            return kilobytes * 1024;
        meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return std::nullopt;
}

} // namespace

std::optional<std::uint64_t> memoryAvailable()
{
    std::optional<std::uint64_t> least;
    for (const std::optional<std::uint64_t> left : {cgroupLeft(), addressSpaceLeft(), systemAvailable()}) {
        if (left)
            least = std::min(least.value_or(*left), *left);
    }
    return least;
}

} // namespace tavrendel
