// The benchmark program: runs every figure with Google Benchmark, each
// figure that has a floor in turn with it (Alternate.h), then the start-up
// figures through startup_runner, and prints one table of each figure beside
// its floor and its goal, all measured in this run.
//
// Own options: --rounds=N (default 11), the runs of each figure and of its
// floor; --startup-runs=N (default 7), the runs of each start-up; 0 leaves
// the start-up figures out. The code page is the one that
// TAVRENDEL_CODE_PAGE names, as for the editor and the tool, which the
// start-up and command-line figures run and which read it too.
#include "bench/Alternate.h"
#include "bench/BenchData.h"
#include "bench/BenchWindow.h"
#include "bench/Report.h"

#include "archive/CodePage.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>

#include <malloc.h>
#include <unistd.h>

namespace tavrendel {

namespace {

// Keeps the medians of every benchmark's repetitions, in milliseconds.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}

    // Google Benchmark's own header would say "Library was built as DEBUG"
    // of Debian's build of the library, which is built without NDEBUG;
    // our figures are built in release mode, and the library only counts
    // and reports. Our header says what bears on the figures instead.
    bool ReportContext(const Context& context) override
    {
        GetOutputStream() << "Running " << Context::executable_name << " on " << context.cpu_info.num_cpus
                          << " CPUs, load average " << bench::loadAverage() << "\n";
        return true;
    }

    std::map<std::string, bench::Timing> medians;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                medians[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
    }
};

} // namespace

} // namespace tavrendel

using namespace tavrendel;

int main(int argc, char** argv)
{
    // glibc starts by giving large blocks fresh pages from the system and
    // returning them when freed, then learns to keep them from the sizes
    // it sees freed. A freshly started editor loads and saves with fresh
    // pages; fixing the thresholds at their starting values gives every
    // iteration, of a figure and of its floor alike, the same.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const Result<void> chosen = codepage::chooseAtStart(std::nullopt); !chosen) {
        std::cerr << "tavrendel_bench: " << chosen.error() << "\n";
        return 2;
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    int startupRuns = 7;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--startup-runs=", 15) == 0)
            startupRuns = std::atoi(argv[i] + 15);
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            bench::defaultRounds() = std::max(1, std::atoi(argv[i] + 9));
    }
    const double loadAtStart = bench::loadAverage();
    const bench::PageCosts pages = bench::measurePageCosts();

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bench::closeBenchWindow();

    const bench::Startup startup =
        startupRuns > 0 ? bench::measureStartup(startupRuns, bench::largestFile()) : bench::Startup{};
    const bench::ToolPeaks peaks = bench::measureToolPeaks();
    bench::printTable(reporter.medians, startup, peaks, double(bench::largestBytes().size()), loadAtStart, pages);
    return 0;
}
