// Figure 7: gxt2po -P and po2gxt on the largest archive, each as the user
// runs it (a process of tavrendel-cli), beside its floor: gettext's own msgcat
// reading and writing the same PO file. Both sides are processes, measured
// by the CPU time that the process used (user and system, from wait4), which
// other programs on the machine disturb far less than the wall time.
#include "bench/BenchData.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using bench::workFolder;

// Runs a program with its standard error sent nowhere; returns its CPU time
// in seconds, or -1 when it could not run or failed.
double runProcess(const std::vector<std::string>& args)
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
        return -1;
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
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

void measure(benchmark::State& state, const std::vector<std::string>& command)
{
    for (auto _ : state) {
        const double seconds = runProcess(command);
        if (seconds < 0) {
            state.SkipWithError(("cannot run " + command[0]).c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void Gxt2po(benchmark::State& state)
{
    templateFile();
    measure(state, {TAVRENDEL_CLI, "gxt2po", "-P", bench::largestFile(), workFolder() + "/out.pot"});
}

void Gxt2poFloor(benchmark::State& state)
{
    measure(state, {"msgcat", "-o", workFolder() + "/msgcat.pot", templateFile()});
}

void Po2gxt(benchmark::State& state)
{
    measure(state, {TAVRENDEL_CLI, "po2gxt", "-t", bench::largestFile(), translatedFile(), workFolder() + "/out.gxt"});
}

void Po2gxtFloor(benchmark::State& state)
{
    measure(state, {"msgcat", "-o", workFolder() + "/msgcat.po", translatedFile()});
}

// As the other figures, 5 repetitions and their median; each run of a
// process is one iteration, timed by the process's own CPU time.
void processFigure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
}

BENCHMARK(Gxt2po)->Apply(processFigure);
BENCHMARK(Gxt2poFloor)->Apply(processFigure);
BENCHMARK(Po2gxt)->Apply(processFigure);
BENCHMARK(Po2gxtFloor)->Apply(processFigure);

} // namespace
