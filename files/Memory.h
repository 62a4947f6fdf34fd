#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <utility>

// The memory that this process may still take, asked of the system before
// an allocation that grows with an input. Linux grants far more memory than
// it has, and a process over its cgroup's limit is killed, not refused, so a
// read holds what it would take against this first.
namespace tavrendel {

// The bytes of memory this process may still take: the least of what its
// memory cgroups leave (cgroup v2: memory.max less memory.current, for its
// own group and each one above it; cgroup v1's memory controller likewise),
// what its address-space limit leaves (RLIMIT_AS less the size of its
// address space now), and the memory that the system has available
// (MemAvailable of /proc/meminfo). Nothing when none of them can be read.
std::optional<std::uint64_t> memoryAvailable();

// Memory that an input would need and this process cannot have: a refusal
// that ends a read like running out of memory does, with its reason
// ("it needs N bytes of memory, and this process may take only M more").
class MemoryShortage : public std::bad_alloc {
public:
    explicit MemoryShortage(std::string reason) : reason_(std::move(reason)) {}
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string reason_;
};

// What the allocations that grow with one input may take in all: the memory
// available when they first come to a size that matters, less what was
// taken since. take(n) comes before an allocation of n bytes, and throws
// MemoryShortage when they cannot fit; the read that takes it catches it
// with any other std::bad_alloc and returns the failure.
class MemoryBudget {
public:
    void take(std::uint64_t bytes);

private:
    std::uint64_t taken_ = 0;
    std::optional<std::uint64_t> left_; // once asked
};

// The reason of a refusal for running out of memory: that of a
// MemoryShortage, else "Cannot allocate memory".
std::string outOfMemoryReason(const std::bad_alloc& failure);

} // namespace tavrendel
