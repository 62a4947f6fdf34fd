/*
 * Measures the least work that file access and fresh memory cost. readOnce and replaceOnce make
 * only the system calls that a read or an atomic replacement needs, and measurePageCosts times
 * page faults against page copies. The file functions report failure as a null buffer or false
 * instead of throwing, so the callers timing them decide what to do.
 */
#include "bench/FileFloors.h"

#include "bench/Alternate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrendel {

namespace bench {

std::unique_ptr<char[]> readOnce(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    const auto size = std::size_t(info.st_size);
    std::unique_ptr<char[]> buffer(new char[size]);
    std::size_t filled = 0;
    // read may return fewer bytes than asked, so it loops until the size is filled; a zero or
    // negative return ends the loop, and the size check below then yields null.
    for (ssize_t n; filled < size && (n = ::read(fd, buffer.get() + filled, size - filled)) > 0;)
        filled += std::size_t(n);
    ::close(fd);
    return filled == size ? std::move(buffer) : nullptr;
}

bool replaceOnce(const std::string& file, std::string_view bytes)
{
    const std::string folder = file.substr(0, file.rfind('/'));
    std::string temporary = folder + "/.floor-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    std::size_t written = 0;
    for (ssize_t n;
         fd >= 0 && written < bytes.size() && (n = ::write(fd, bytes.data() + written, bytes.size() - written)) > 0;)
        written += std::size_t(n);
    // The temporary is flushed and closed before the rename, so the rename publishes bytes that
    // are already on disk; if any step fails, the temporary is removed.
    const bool replaced = fd >= 0 && written == bytes.size() && ::fsync(fd) == 0 && ::close(fd) == 0
                          && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!replaced) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Flushing the folder makes the rename's new entry durable.
    const int folderHandle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folderHandle);
    ::close(folderHandle);
    return true;
}

PageCosts measurePageCosts()
{
    constexpr std::size_t bytes = std::size_t(16) << 20;
    constexpr double pages = double(bytes / 4096);
    const std::vector<unsigned char> source(bytes, 1);
    PageCosts costs;
    for (int round = 0; round < 5; ++round) {
        void* const mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return {};
        auto* const fresh = static_cast<unsigned char*>(mapped);
#if defined(MADV_NOHUGEPAGE)
        ::madvise(fresh, bytes, MADV_NOHUGEPAGE); // 4 KiB pages, as a plain buffer of a floor gets
#endif
        const double touched = threadCpuMilliseconds([&] {
            for (std::size_t at = 0; at < bytes; at += 4096)
                fresh[at] = 1;
            benchmark::ClobberMemory();
        });
        const double copied = threadCpuMilliseconds([&] {
            std::memcpy(fresh, source.data(), bytes);
            benchmark::ClobberMemory();
        });
        ::munmap(mapped, bytes);
        // Converts to microseconds per page. 16 MiB is 4096 pages, so 8 ms of touching gives 8 *
        // 1000 / 4096, about 1.95 us; each cost keeps the least of the five rounds, with -1
        // meaning none yet.
        const double touch = touched * 1000 / pages, copy = copied * 1000 / pages;
        costs.touch = costs.touch < 0 ? touch : std::min(costs.touch, touch);
        costs.copy = costs.copy < 0 ? copy : std::min(costs.copy, copy);
    }
    return costs;
}

} // namespace bench

} // namespace tavrendel
