#include "bench/Report.h"

#include "bench/Alternate.h"
#include "bench/ArchiveGenerator.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace tavrendel {

namespace bench {

namespace {

std::string ownFolder()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string exe(path, std::size_t(n));
    return exe.substr(0, exe.rfind('/'));
}

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string cpuModel()
{
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    }
    return "unknown CPU";
}

double memoryGiB()
{
    return double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024 * 1024);
}

std::string format(const char* pattern, double value)
{
    if (value < 0)
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

struct Row {
    std::string figure, measured, floor, ratio, goal, spread, met;
    bool freshFloor = false; // the floor reads a file into fresh memory (PageCosts)
};

// Runs whose quickest quarter spreads wider than this, on either side, do
// not show what the machine does when nothing interferes: a ratio of them
// is not judged.
constexpr double widestSpread = 0.10;

// Where a first touch of a 4 KiB page costs more than this many copies of
// one, the floors that read a file into fresh memory grow with it
// (PageCosts): a ratio against them that meets its goal may meet it only
// for that, and is not judged. Where faults cost about a copy, as on most
// machines, those floors are the least work the task needs.
constexpr double dearestTouch = 8;

// A row whose floor reads a file into fresh memory.
Row freshFloor(Row row)
{
    row.freshFloor = true;
    return row;
}

// A figure against its floor, goal: ratio at most limit; spread as Side's,
// the wider of both sides, -1 when not known.
Row ratioRow(const std::string& figure, double measured, double floor, const char* unit, double limit,
             double spread = -1)
{
    const std::string pattern = std::string("%.1f ") + unit;
    const bool known = measured >= 0 && floor > 0;
    const double ratio = known ? measured / floor : -1;
    std::string met = "not measured";
    if (known && spread > widestSpread)
        met = "unsure: runs spread";
    else if (known)
        met = ratio <= limit ? "yes" : "NO";
    return {figure,
            format(pattern.c_str(), measured),
            format(pattern.c_str(), floor),
            format("%.2fx", ratio),
            format("<= %gx", limit),
            format("%.0f %%", spread * 100),
            met};
}

// A figure and its floor measured in turn (Alternate.h), by their quickest
// runs.
Row pairRow(const std::string& figure, const char* name, double limit)
{
    const auto found = pairs().find(name);
    if (found == pairs().end())
        return ratioRow(figure, -1, -1, "ms", limit);
    const Paired& paired = found->second;
    return ratioRow(figure, paired.figure.best, paired.floor.best, "ms", limit,
                    std::max(paired.figure.spread, paired.floor.spread));
}

double floorOf(const char* name)
{
    const auto found = pairs().find(name);
    return found == pairs().end() ? -1 : found->second.floor.best;
}

// A command of the editor against one frame of 16 ms.
Row frameRow(const std::string& figure, double measured)
{
    constexpr double frame = 16.0;
    return {figure,
            format("%.2f ms", measured),
            "16 ms frame",
            format("%.2fx", measured >= 0 ? measured / frame : -1),
            "< 16 ms",
            "-",
            measured < 0       ? "not measured"
            : measured < frame ? "yes"
                               : "NO"};
}

// The frame figures, by the median CPU time of their thread.
double cpu(const std::map<std::string, Timing>& medians, const char* name)
{
    const auto found = medians.find(name);
    return found == medians.end() ? -1 : found->second.cpu;
}

} // namespace

Startup measureStartup(int runs, const std::string& largestFile)
{
    const std::string folder = ownFolder();
    const std::string command = quoted(folder + "/startup_runner") + " " + std::to_string(runs) + " "
                                + quoted(folder + "/bare_window") + " " + quoted(folder + "/editor_startup") + " "
                                + quoted(largestFile);
    Startup startup;
    FILE* runner = ::popen(command.c_str(), "r");
    if (!runner)
        return startup;
    char name[64];
    double milliseconds, spread;
    long kilobytes;
    while (std::fscanf(runner, "%63s %lf %ld %lf", name, &milliseconds, &kilobytes, &spread) == 4) {
        const StartupSample sample{milliseconds, double(kilobytes) / 1024.0, spread};
        if (std::strcmp(name, "bare") == 0)
            startup.bare = sample;
        else if (std::strcmp(name, "editor") == 0)
            startup.editor = sample;
        else if (std::strcmp(name, "editor-largest") == 0)
            startup.editorLargest = sample;
    }
    if (::pclose(runner) != 0)
        return {};
    return startup;
}

double loadAverage()
{
    double load[1];
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

void printTable(const std::map<std::string, Timing>& medians, const Startup& startup, const ToolPeaks& peaks,
                double archiveBytes, double loadAtStart, const PageCosts& pages)
{
    const double archiveMB = archiveBytes / (1024.0 * 1024.0);
    std::vector<Row> rows = {
        freshFloor(pairRow("1 Load: read file + parse", "Load", 1.25)),
        pairRow("2 Save: write + replace file", "Save", 1.25),
        freshFloor(pairRow("3 Parse + write in memory", "ParseWrite", 1.25)),
        frameRow("4 Select a table of 3000 keys", cpu(medians, "SelectTable")),
        frameRow("4 Select a key", cpu(medians, "SelectKey")),
        frameRow("4 Table move, 98 steps", cpu(medians, "MoveTable")),
        frameRow("4 Key move, 2999 steps", cpu(medians, "MoveKey")),
        ratioRow("5 Start-up, no archive", startup.editor.milliseconds, startup.bare.milliseconds, "ms", 1.5,
                 std::max(startup.editor.spread, startup.bare.spread)),
        ratioRow("5 Peak memory, no archive", startup.editor.megabytes, startup.bare.megabytes, "MB", 1.5),
    };
    // With the largest archive the goal is the bare window's memory plus
    // one and a half times the file; the ratio shown is what the editor
    // takes beyond the bare window, in file sizes.
    {
        const StartupSample& with = startup.editorLargest;
        const bool known = with.megabytes >= 0 && startup.bare.megabytes >= 0;
        const double beyond = known ? (with.megabytes - startup.bare.megabytes) / archiveMB : -1;
        rows.push_back({"5 Peak memory, largest archive", format("%.1f MB", with.megabytes),
                        format("%.1f MB", startup.bare.megabytes), format("bare+%.2fxfile", beyond), "<= bare+1.5xfile",
                        "-", known ? (beyond <= 1.5 ? "yes" : "NO") : "not measured"});
    }
    // Starting with the largest archive is at least starting the bare window
    // and reading the file (the floor of figure 1).
    {
        const double loadFloor = floorOf("Load");
        const double floor =
            startup.bare.milliseconds >= 0 && loadFloor >= 0 ? startup.bare.milliseconds + loadFloor : -1;
        rows.push_back(freshFloor(ratioRow("5 Start-up, largest archive", startup.editorLargest.milliseconds, floor,
                                           "ms", 1.75, std::max(startup.editorLargest.spread, startup.bare.spread))));
    }
    rows.push_back(freshFloor(pairRow("6 Export to text (CLI)", "Export", 1.5)));
    rows.push_back(freshFloor(pairRow("6 Import from text (CLI)", "Import", 1.5)));
    rows.push_back(pairRow("7 gxt2po -P: archive to PO", "Gxt2po", 1.5));
    rows.push_back(pairRow("7 po2gxt: PO to archive", "Po2gxt", 1.5));
    // po2gxt may take the tool's own memory, the archive it writes and twice
    // the PO; the ratio shown is what it takes beyond the tool's own, in
    // those sizes.
    {
        const bool known = peaks.po2gxt >= 0 && peaks.bare >= 0 && peaks.po > 0 && peaks.written > 0;
        const double beyond = known ? (peaks.po2gxt - peaks.bare) / (peaks.written + 2 * peaks.po) : -1;
        rows.push_back({"7 Peak memory, po2gxt, long text", format("%.1f MB", peaks.po2gxt),
                        format("%.1f MB", peaks.bare), format("bare+%.2fx(gxt+2po)", beyond), "<= bare+gxt+2xPO", "-",
                        known ? (beyond <= 1 ? "yes" : "NO") : "not measured"});
    }
    rows.push_back(frameRow("8 Find, no match, largest archive", cpu(medians, "FindNoMatch")));
    rows.push_back(freshFloor(pairRow("9 Load, keys sharing texts", "LoadShared", 1.25)));
    {
        const bool known = peaks.sharedExport >= 0 && peaks.bare >= 0 && peaks.sharedFile > 0;
        const double beyond = known ? (peaks.sharedExport - peaks.bare) / peaks.sharedFile : -1;
        rows.push_back({"9 Peak memory, export of shared", format("%.1f MB", peaks.sharedExport),
                        format("%.1f MB", peaks.bare), format("bare+%.2fxfile", beyond), "<= bare+1.5xfile", "-",
                        known ? (beyond <= 1.5 ? "yes" : "NO") : "not measured"});
    }
    const bool dearPages = pages.copy > 0 && pages.touch > dearestTouch * pages.copy;
    for (Row& row : rows) {
        if (dearPages && row.met == "yes" && row.freshFloor)
            row.met = "unsure: dear page faults";
    }

    std::printf("\nMachine: %ld cores, %s, %.1f GiB memory\n", sysconf(_SC_NPROCESSORS_ONLN), cpuModel().c_str(),
                memoryGiB());
    std::printf("Largest archive: 100 tables x 3000 keys, texts of 40 characters, %.1f MB\n", archiveMB);
    std::printf("Shared texts: %d tables whose %d keys share one text of %d characters, %.1f MB\n\n",
                sharedShape.tables, sharedShape.keysPerTable, sharedShape.textLength, peaks.sharedFile);
    std::printf("Load average (1 minute): %s when the figures began, %s at their end\n",
                format("%.2f", loadAtStart).c_str(), format("%.2f", loadAverage()).c_str());
    std::printf("Memory: a first touch of a 4 KiB page %s, a copy of one %s (%s copies); above %.0f copies\n"
                "a ratio met against a floor that reads into fresh memory (1, 3, 5 with the largest archive, 6, 9)\n"
                "is not judged.\n",
                format("%.2f us", pages.touch).c_str(), format("%.2f us", pages.copy).c_str(),
                format("%.1f", pages.copy > 0 ? pages.touch / pages.copy : -1).c_str(), dearestTouch);
    std::printf("Ratios: the quickest of %d runs of each figure and of its floor, run in turn (5 runs of the PO\n"
                "figures, and the start-ups' own runs). Spread: how far the quickest quarter of the runs lies above\n"
                "the quickest, the wider of both sides; above %.0f %% the ratio is not judged.\n\n",
                defaultRounds(), widestSpread * 100);
    const char* line = "%-34s %-11s %-12s %-15s %-16s %-7s %s\n";
    std::printf(line, "Figure", "Measured", "Floor", "Ratio", "Goal", "Spread", "Met");
    for (const Row& row : rows)
        std::printf(line, row.figure.c_str(), row.measured.c_str(), row.floor.c_str(), row.ratio.c_str(),
                    row.goal.c_str(), row.spread.c_str(), row.met.c_str());
}

} // namespace bench

} // namespace tavrendel
