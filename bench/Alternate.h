#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>

namespace tavrendel {

// A figure and its floor measured in turn, A B A B ..., in one loop, and the
// quickest run of each taken: what disturbs the machine for a while
// disturbs both alike, and the quickest run is what the machine does when
// nothing interferes, so that the ratio means the same on a quiet machine
// and a busy one.
namespace bench {

// One run of a figure or of its floor: its time in milliseconds by the
// clock that the figure is measured with, teardown not counted. Throws
// std::runtime_error when the run fails.
using Once = std::function<double()>;

// The runs of one side of a pair.
struct Side {
    double best = -1; // the quickest run, in milliseconds
    // How far the quickest quarter of the runs lies above the quickest, as a
    // fraction of it: small when the quickest run is one the machine gives
    // again and again, not a lone lucky one.
    double spread = -1;
};

struct Paired {
    Side figure, floor;
};

// The pairs measured in this run, by the names their benchmarks give.
std::map<std::string, Paired>& pairs();

// The rounds of every pair that sets none of its own (--rounds=N).
int& defaultRounds();

// The body of a pair's benchmark: one untimed round of each side, then
// `rounds` rounds (defaultRounds when 0) of the figure and then its floor.
// Records the pair under `name`, and reports the figure's quickest run as
// the benchmark's time, with the floor, the ratio and the spread beside it.
void alternate(benchmark::State& state, const std::string& name, const Once& figure, const Once& floor, int rounds = 0);

// How a pair's benchmark runs: once, timed by alternate.
void pairFigure(benchmark::internal::Benchmark* b);

// The CPU time of this thread that work takes (the kernel's work for the
// thread included: page faults, copies from the page cache), and its wall
// time, in milliseconds.
double threadCpuMilliseconds(const std::function<void()>& work);
double wallMilliseconds(const std::function<void()>& work);

} // namespace bench

} // namespace tavrendel
