#pragma once

#include <benchmark/benchmark.h>

namespace tavrendel {

namespace bench {

// Every figure: milliseconds, 5 repetitions of at least 0.3 s each, and
// only their mean, median and spread reported; the table takes the medians.
inline void figure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly();
}

} // namespace bench

} // namespace tavrendel
