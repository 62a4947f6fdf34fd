/*
 * Prints the target's property name and what broke to standard error, then aborts without
 * returning.
 */
#include "PropertyCheck.h"

#include <cstdio>
#include <cstdlib>

namespace tavrendel {

namespace fuzzcheck {

void fault(const std::string& what)
{
    std::fprintf(stderr, "%s property broken: %s\n", property, what.c_str());
    std::abort();
}

} // namespace fuzzcheck

} // namespace tavrendel
