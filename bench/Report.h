#pragma once

#include <map>
#include <string>

namespace bench {

// A benchmark's median wall time and CPU time of its thread, in
// milliseconds. The CPU time counts the kernel's work for the thread too:
// page faults, copies from the page cache.
struct Timing {
    double real = -1;
    double cpu = -1;
};

struct StartupSample {
    double milliseconds = -1; // -1: not measured
    double megabytes = -1;    // peak resident set
};

struct Startup {
    StartupSample bare, editor, editorLargest;
};

// Runs startup_runner, which lies beside this program, runs times each;
// on failure every sample stays unmeasured.
Startup measureStartup(int runs, const std::string& largestFile);

// Prints the table of figures: medians are the benchmarks' medians by name;
// archiveBytes is the largest archive's file size.
void printTable(const std::map<std::string, Timing>& medians, const Startup& startup, double archiveBytes);

} // namespace bench
