#include "bench/Report.h"

#include "bench/ArchiveGenerator.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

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
    std::string figure, measured, floor, ratio, goal, met;
};

// A figure against its floor, goal: ratio at most limit.
Row ratioRow(const std::string& figure, double measured, double floor, const char* unit, double limit)
{
    const std::string pattern = std::string("%.1f ") + unit;
    const bool known = measured >= 0 && floor > 0;
    const double ratio = known ? measured / floor : -1;
    return {figure,
            format(pattern.c_str(), measured),
            format(pattern.c_str(), floor),
            format("%.2fx", ratio),
            format("<= %gx", limit),
            known ? (ratio <= limit ? "yes" : "NO") : "not measured"};
}

// A command of the editor against one frame of 16 ms.
Row frameRow(const std::string& figure, double measured)
{
    constexpr double frame = 16.0;
    return {figure,        format("%.2f ms", measured),
            "16 ms frame", format("%.2fx", measured >= 0 ? measured / frame : -1),
            "< 16 ms",     measured < 0 ? "not measured" : measured < frame ? "yes" : "NO"};
}

// Work that only computes and touches memory is measured by the CPU time of
// its thread, which other programs running at the same time disturb far
// less than the wall time; Save waits for the disk, so it is measured by
// the wall time.
double cpu(const std::map<std::string, Timing>& medians, const char* name)
{
    const auto found = medians.find(name);
    return found == medians.end() ? -1 : found->second.cpu;
}

double real(const std::map<std::string, Timing>& medians, const char* name)
{
    const auto found = medians.find(name);
    return found == medians.end() ? -1 : found->second.real;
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
    double milliseconds;
    long kilobytes;
    while (std::fscanf(runner, "%63s %lf %ld", name, &milliseconds, &kilobytes) == 3) {
        const StartupSample sample{milliseconds, double(kilobytes) / 1024.0};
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

void printTable(const std::map<std::string, Timing>& medians, const Startup& startup, const ToolPeaks& peaks,
                double archiveBytes)
{
    const double archiveMB = archiveBytes / (1024.0 * 1024.0);
    std::vector<Row> rows = {
        ratioRow("1 Load: read file + parse", cpu(medians, "Load"), cpu(medians, "LoadFloor"), "ms", 2),
        ratioRow("2 Save: write + replace file", real(medians, "Save"), real(medians, "SaveFloor"), "ms", 2),
        ratioRow("3 Parse + write in memory", cpu(medians, "ParseWrite"), cpu(medians, "ParseWriteFloor"), "ms", 1.25),
        frameRow("4 Select a table of 3000 keys", cpu(medians, "SelectTable")),
        frameRow("4 Select a key", cpu(medians, "SelectKey")),
        frameRow("4 Table move, 98 steps", cpu(medians, "MoveTable")),
        frameRow("4 Key move, 2999 steps", cpu(medians, "MoveKey")),
        ratioRow("5 Start-up, no archive", startup.editor.milliseconds, startup.bare.milliseconds, "ms", 1.5),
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
                        known ? (beyond <= 1.5 ? "yes" : "NO") : "not measured"});
    }
    // Starting with the largest archive is at least starting the bare window
    // and reading the file (the floor of figure 1).
    {
        const double loadFloor = cpu(medians, "LoadFloor");
        const double floor =
            startup.bare.milliseconds >= 0 && loadFloor >= 0 ? startup.bare.milliseconds + loadFloor : -1;
        rows.push_back(ratioRow("5 Start-up, largest archive", startup.editorLargest.milliseconds, floor, "ms", 1.75));
    }
    rows.push_back(ratioRow("6 Export to text (CLI)", cpu(medians, "Export"), cpu(medians, "ExportFloor"), "ms", 2));
    rows.push_back(ratioRow("6 Import from text (CLI)", cpu(medians, "Import"), cpu(medians, "ImportFloor"), "ms", 2));
    // The PO figures time processes by their CPU time; Google Benchmark
    // reports that manual time as the real time.
    rows.push_back(
        ratioRow("7 gxt2po -P: archive to PO", real(medians, "Gxt2po"), real(medians, "Gxt2poFloor"), "ms", 1.5));
    rows.push_back(
        ratioRow("7 po2gxt: PO to archive", real(medians, "Po2gxt"), real(medians, "Po2gxtFloor"), "ms", 1.5));
    // po2gxt may take the tool's own memory, the archive it writes and twice
    // the PO; the ratio shown is what it takes beyond the tool's own, in
    // those sizes.
    {
        const bool known = peaks.po2gxt >= 0 && peaks.bare >= 0 && peaks.po > 0 && peaks.written > 0;
        const double beyond = known ? (peaks.po2gxt - peaks.bare) / (peaks.written + 2 * peaks.po) : -1;
        rows.push_back({"7 Peak memory, po2gxt, long text", format("%.1f MB", peaks.po2gxt),
                        format("%.1f MB", peaks.bare), format("bare+%.2fx(gxt+2po)", beyond), "<= bare+gxt+2xPO",
                        known ? (beyond <= 1 ? "yes" : "NO") : "not measured"});
    }
    rows.push_back(frameRow("8 Find, no match, largest archive", cpu(medians, "FindNoMatch")));
    rows.push_back(
        ratioRow("9 Load, keys sharing texts", cpu(medians, "LoadShared"), cpu(medians, "LoadSharedFloor"), "ms", 2));
    {
        const bool known = peaks.sharedExport >= 0 && peaks.bare >= 0 && peaks.sharedFile > 0;
        const double beyond = known ? (peaks.sharedExport - peaks.bare) / peaks.sharedFile : -1;
        rows.push_back({"9 Peak memory, export of shared", format("%.1f MB", peaks.sharedExport),
                        format("%.1f MB", peaks.bare), format("bare+%.2fxfile", beyond), "<= bare+1.5xfile",
                        known ? (beyond <= 1.5 ? "yes" : "NO") : "not measured"});
    }

    std::printf("\nMachine: %ld cores, %s, %.1f GiB memory\n", sysconf(_SC_NPROCESSORS_ONLN), cpuModel().c_str(),
                memoryGiB());
    std::printf("Largest archive: 100 tables x 3000 keys, texts of 40 characters, %.1f MB\n", archiveMB);
    std::printf("Shared texts: %d tables whose %d keys share one text of %d characters, %.1f MB\n\n",
                sharedShape.tables, sharedShape.keysPerTable, sharedShape.textLength, peaks.sharedFile);
    const char* line = "%-34s %-11s %-12s %-15s %-16s %s\n";
    std::printf(line, "Figure", "Measured", "Floor", "Ratio", "Goal", "Met");
    for (const Row& row : rows)
        std::printf(line, row.figure.c_str(), row.measured.c_str(), row.floor.c_str(), row.ratio.c_str(),
                    row.goal.c_str(), row.met.c_str());
}

} // namespace bench
