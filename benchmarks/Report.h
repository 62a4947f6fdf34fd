#pragma once

#include <map>
#include <string>

namespace bench {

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

// Prints the table of figures: medians are the benchmarks' medians in
// milliseconds by name; archiveBytes is the largest archive's file size.
void printTable(const std::map<std::string, double>& medians, const Startup& startup, double archiveBytes);

} // namespace bench
