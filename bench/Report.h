#pragma once

#include "bench/FileFloors.h"

#include <map>
#include <string>

namespace tavrendel {

namespace bench {

// A benchmark's median wall time and CPU time of its thread, in
// milliseconds. The CPU time counts the kernel's work for the thread too:
// page faults, copies from the page cache.
struct Timing {
    double real = -1;
    double cpu = -1;
};

struct StartupSample {
    double milliseconds = -1; // the quickest start; -1: not measured
    double megabytes = -1;    // peak resident set, the median
    double spread = -1;       // of the starts, as bench::Side's
};

struct Startup {
    StartupSample bare, editor, editorLargest;
};

// Runs startup_runner, which lies beside this program, runs times each;
// on failure every sample stays unmeasured.
Startup measureStartup(int runs, const std::string& largestFile);

// The peak resident sizes of tavrendel-cli as a process, in MB (-1: not
// measured): an export of a tiny archive, the tool's own (bare); an export
// of the archive of shared texts, of sharedFile MB; and po2gxt of a PO of
// one msgstr of 64 MiB, of po MB, which writes an archive of written MB.
struct ToolPeaks {
    double bare = -1, sharedExport = -1, sharedFile = -1;
    double po2gxt = -1, po = -1, written = -1;
};

ToolPeaks measureToolPeaks();

// The load average of the last minute, -1 when unknown.
double loadAverage();

// Prints the table of figures: the pairs of figures and floors measured in
// turn (bench::pairs()), and the frame figures by medians, the benchmarks'
// medians by name; archiveBytes is the largest archive's file size,
// loadAtStart the load average when the figures began and pages what the
// machine charges for fresh memory then.
void printTable(const std::map<std::string, Timing>& medians, const Startup& startup, const ToolPeaks& peaks,
                double archiveBytes, double loadAtStart, const PageCosts& pages);

} // namespace bench

} // namespace tavrendel
