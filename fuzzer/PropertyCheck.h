#pragma once

#include <string>

namespace tavrendel {

// How a fuzz target reports an input that breaks its property: the message
// on standard error, then an abort, which libFuzzer records as a crash and
// keeps the input as an artifact.
namespace fuzzcheck {

// The property's name in the message ("reader", "import", ...); each target
// defines it.
extern const char* const property;

[[noreturn]] void fault(const std::string& what);

inline void check(bool holds, const std::string& what)
{
    if (!holds)
        fault(what);
}

} // namespace fuzzcheck

} // namespace tavrendel
