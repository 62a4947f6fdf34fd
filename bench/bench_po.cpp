// Figure 7: gxt2po -P and po2gxt on the largest archive, each as the user
// runs it (a process of tavrendel-cli), measured in turn with its floor:
// gettext's own msgcat reading and writing the same PO file. Both sides are
// processes, measured by the CPU time that the process used (user and
// system, from wait4), which other programs on the machine disturb far less
// than the wall time.
#include "bench/Alternate.h"
#include "bench/ArchiveGenerator.h"
#include "bench/BenchData.h"
#include "bench/Report.h"

#include "files/Files.h"
#include "gxt/GxtFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tavrendel {

namespace {

using bench::workFolder;

// What a process used: its CPU time in seconds and its peak resident size
// in kB, both -1 when it could not run or failed.
struct Used {
    double seconds = -1;
    long kilobytes = -1;
};

// Runs a program with its standard output and error sent nowhere.
Used runUsing(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {};
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

// Its CPU time in seconds, or -1.
double runProcess(const std::vector<std::string>& args)
{
    return runUsing(args).seconds;
}

// The PO files of the largest archive, made once: its template, and a PO in
// which every entry is translated (msgen), so that po2gxt uses every msgstr.
const std::string& templateFile()
{
    static const std::string file = [] {
        const std::string name = workFolder() + "/largest.pot";
        runProcess({TAVRENDEL_CLI, "gxt2po", "-P", bench::largestFile(), name});
        return name;
    }();
    return file;
}

const std::string& translatedFile()
{
    static const std::string file = [] {
        const std::string name = workFolder() + "/largest.po";
        runProcess({"msgen", "-o", name, templateFile()});
        return name;
    }();
    return file;
}

// One run of a command, its CPU time in milliseconds.
bench::Once process(std::vector<std::string> command)
{
    return [command] {
        const double seconds = runProcess(command);
        if (seconds < 0)
            throw std::runtime_error("cannot run " + command[0]);
        return seconds * 1000;
    };
}

// Each run of these takes seconds: 5 rounds.
constexpr int processRounds = 5;

void Gxt2po(benchmark::State& state)
{
    templateFile();
    bench::alternate(state, "Gxt2po",
                     process({TAVRENDEL_CLI, "gxt2po", "-P", bench::largestFile(), workFolder() + "/out.pot"}),
                     process({"msgcat", "-o", workFolder() + "/msgcat.pot", templateFile()}), processRounds);
}

void Po2gxt(benchmark::State& state)
{
    bench::alternate(
        state, "Po2gxt",
        process({TAVRENDEL_CLI, "po2gxt", "-t", bench::largestFile(), translatedFile(), workFolder() + "/out.gxt"}),
        process({"msgcat", "-o", workFolder() + "/msgcat.po", translatedFile()}), processRounds);
}

// The median peak resident size of 3 runs, in MB; -1 when a run failed.
// The command runs under GNU time, a small process: a child started from
// this large one would count this one's memory into its own peak.
double peakMegabytes(const std::vector<std::string>& command)
{
    const std::string report = workFolder() + "/peak.txt";
    std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", report};
    timed.insert(timed.end(), command.begin(), command.end());
    std::vector<long> peaks;
    for (int run = 0; run < 3; ++run) {
        long kilobytes = -1;
        if (runUsing(timed).seconds < 0 || !(std::ifstream(report) >> kilobytes))
            return -1;
        peaks.push_back(kilobytes);
    }
    std::sort(peaks.begin(), peaks.end());
    return double(peaks[1]) / 1024.0;
}

double megabytesOf(const std::string& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? -1 : double(size) / (1024.0 * 1024.0);
}

BENCHMARK(Gxt2po)->Apply(bench::pairFigure);
BENCHMARK(Po2gxt)->Apply(bench::pairFigure);

} // namespace

namespace bench {

ToolPeaks measureToolPeaks()
{
    ToolPeaks peaks;
    const std::string tiny = workFolder() + "/tiny.gxt";
    if (!tavrendel::replaceFile(tiny, generateArchive({1, 1, 10})))
        return peaks;
    peaks.bare = peakMegabytes({TAVRENDEL_CLI, "export", tiny, "/dev/null"});
    peaks.sharedExport = peakMegabytes({TAVRENDEL_CLI, "export", sharedFile(), "/dev/null"});
    peaks.sharedFile = megabytesOf(sharedFile());

    // The tiny archive's PO with its one msgstr 64 MiB long.
    const std::string pot = workFolder() + "/tiny.pot";
    const std::string po = workFolder() + "/long.po";
    if (runProcess({TAVRENDEL_CLI, "gxt2po", "-P", tiny, pot}) < 0)
        return peaks;
    std::string text = (std::stringstream() << std::ifstream(pot).rdbuf()).str();
    const std::string empty = "msgstr \"\"\n";
    if (!text.ends_with(empty))
        return peaks;
    text.resize(text.size() - empty.size());
    text += "msgstr \"" + std::string(std::size_t(64) << 20, 'x') + "\"\n";
    if (!tavrendel::replaceFile(po, text))
        return peaks;
    text = {};
    const std::string written = workFolder() + "/long.gxt";
    peaks.po2gxt = peakMegabytes({TAVRENDEL_CLI, "po2gxt", "-t", tiny, po, written});
    peaks.po = megabytesOf(po);
    peaks.written = megabytesOf(written);
    return peaks;
}

} // namespace bench

} // namespace tavrendel
