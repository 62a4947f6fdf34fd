/*
 * Runs a figure and its floor in turn inside one benchmark iteration and reduces each side's runs
 * to its quickest run and a spread. It then stores the pair by name in a map that lives for the
 * whole process and reports the figure's best run as manual time. Two helpers time a piece of work
 * by this thread's CPU clock or by the steady wall clock.
 */
#include "bench/Alternate.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

#include <time.h>

namespace tavrendel {

namespace bench {

namespace {

Side summary(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    const double best = runs.front();
    // The run at the end of the quickest quarter, and at least the second.
    const double quarter = runs[std::min(runs.size() - 1, std::max<std::size_t>(1, runs.size() / 4))];
    return {best, best > 0 ? (quarter - best) / best : 0};
}

double threadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

std::map<std::string, Paired>& pairs()
{
    static std::map<std::string, Paired> measured;
    return measured;
}

int& defaultRounds()
{
    static int rounds = 11;
    return rounds;
}

void alternate(benchmark::State& state, const std::string& name, const Once& figure, const Once& floor, int rounds)
{
    // A negative round count also asks for the default, and a default set below 1 still gives one
    // round.
    if (rounds <= 0)
        rounds = std::max(defaultRounds(), 1);
    for (auto _ : state) {
        std::vector<double> figureRuns, floorRuns;
        try {
            // The first call of each side is not recorded.
            figure();
            floor();
            for (int round = 0; round < rounds; ++round) {
                figureRuns.push_back(figure());
                floorRuns.push_back(floor());
            }
        } catch (const std::exception& failure) {
            state.SkipWithError(failure.what());
            // A failing run skips the benchmark and stores nothing under its name.
            return;
        }
        const Paired paired{summary(figureRuns), summary(floorRuns)};
        pairs()[name] = paired;
        // SetIterationTime takes seconds, so the milliseconds are divided by 1000.
        state.SetIterationTime(paired.figure.best / 1000);
        state.counters["floor_ms"] = paired.floor.best;
        state.counters["ratio"] = paired.floor.best > 0 ? paired.figure.best / paired.floor.best : 0;
        state.counters["spread_%"] = 100 * std::max(paired.figure.spread, paired.floor.spread);
    }
}

void pairFigure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(1);
}

double threadCpuMilliseconds(const std::function<void()>& work)
{
    const double start = threadSeconds();
    work();
    return (threadSeconds() - start) * 1000;
}

double wallMilliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace bench

} // namespace tavrendel
