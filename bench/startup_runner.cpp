// startup_runner RUNS BARE EDITOR ARCHIVE
//
// Starts the bare window, the editor without an archive and the editor with
// ARCHIVE, RUNS times each in turn, under the offscreen platform. Each child
// prints how long it took to its first frame (FirstFrame.h); its peak memory
// is the maximum resident set that wait4 reports. Prints one line per
// program: name, the quickest start in milliseconds, the median peak
// kilobytes, and the spread of the starts: how far the quickest quarter of
// them lies above the quickest, as a fraction of it.
//
// This program is kept small and free of Qt on purpose: on exec the kernel
// counts the parent's resident set into the child's peak, so the children
// must be started from a small process.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace tavrendel {

namespace {

struct Sample {
    double milliseconds = -1;
    long peakKilobytes = -1;
};

long long monotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

Sample runOnce(const std::vector<std::string>& command)
{
    int output[2];
    if (pipe(output) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen"};
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*e, "TAVRENDEL_BENCH_T0=", 19) != 0)
            environment.emplace_back(*e);
    }
    std::vector<char*> argv, envp;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const long long start = monotonicNs();
    environment.push_back("TAVRENDEL_BENCH_T0=" + std::to_string(start));
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        return {};
    }
    std::string printed;
    char buffer[256];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, std::size_t(n));
    close(output[0]);

    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    Sample sample;
    const auto at = printed.find("first-frame-ms ");
    if (at != std::string::npos)
        sample.milliseconds = std::atof(printed.c_str() + at + 15);
    sample.peakKilobytes = usage.ru_maxrss;
    return sample;
}

template<typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const double quarter = values[std::min(values.size() - 1, std::max<std::size_t>(1, values.size() / 4))];
    return values[0] > 0 ? (quarter - values[0]) / values[0] : 0;
}

} // namespace

} // namespace tavrendel

using namespace tavrendel;

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s RUNS BARE EDITOR ARCHIVE\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    struct Program {
        const char* name;
        std::vector<std::string> command;
        std::vector<double> milliseconds;
        std::vector<long> kilobytes;
    };
    Program programs[] = {
        {"bare", {argv[2]}, {}, {}},
        {"editor", {argv[3]}, {}, {}},
        {"editor-largest", {argv[3], argv[4]}, {}, {}},
    };
    // One untimed round first, so that every program starts with its
    // libraries and the archive in the page cache.
    for (int round = 0; round <= runs; ++round) {
        for (Program& program : programs) {
            const Sample sample = runOnce(program.command);
            if (sample.milliseconds < 0) {
                std::fprintf(stderr, "%s failed to start or to show its window\n", program.command[0].c_str());
                return 1;
            }
            if (round == 0)
                continue;
            program.milliseconds.push_back(sample.milliseconds);
            program.kilobytes.push_back(sample.peakKilobytes);
        }
    }
    for (const Program& program : programs)
        std::printf("%s %.3f %ld %.4f\n", program.name,
                    *std::min_element(program.milliseconds.begin(), program.milliseconds.end()),
                    median(program.kilobytes), spread(program.milliseconds));
    return 0;
}
