// Figure 6: the command-line tool's export and import of the text form on
// the largest archive, each as the command runs it (read the input file,
// convert, replace the output file), measured in turn with the floor of
// reading the input and writing the output's bytes once in the same way.
// Both by the CPU time of the thread: the waits for the disk are the
// floor's too.
#include "bench/Alternate.h"
#include "bench/BenchData.h"
#include "bench/FileFloors.h"

#include "cli/CliCommands.h"
#include "gxt/GxtFormat.h"
#include "textform/ExportFormat.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sstream>
#include <stdexcept>

namespace tavrendel {

namespace {

using bench::largestFile;
using bench::workFolder;

// The text form of the largest archive, and that text as a file.
const std::string& largestText()
{
    static const std::string text = textform::exportText(**gxt::readArchive(bench::largestBytes()));
    return text;
}

const std::string& largestTextFile()
{
    static const std::string file = [] {
        const std::string name = workFolder() + "/largest.txt";
        if (!bench::replaceOnce(name, largestText()))
            throw std::runtime_error("cannot write " + name);
        return name;
    }();
    return file;
}

// One run of the command; untimed, the pages it freed given back to the
// system.
double commandOnce(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    int status = 0;
    const double milliseconds = bench::threadCpuMilliseconds([&] { status = runCli(args, out, err); });
    if (status != 0)
        throw std::runtime_error(err.str());
    malloc_trim(0);
    return milliseconds;
}

double floorOnce(const std::string& input, const std::string& output, std::string_view bytes)
{
    bool done = false;
    const double milliseconds = bench::threadCpuMilliseconds(
        [&] { done = bench::readOnce(input) != nullptr && bench::replaceOnce(output, bytes); });
    if (!done)
        throw std::runtime_error("cannot read or write the floor's files");
    malloc_trim(0);
    return milliseconds;
}

// 6. tavrendel-cli export ARCHIVE OUT, against reading the archive file
// once and writing the text once.
void Export(benchmark::State& state)
{
    bench::alternate(
        state, "Export",
        [] {
            return commandOnce({"export", largestFile(), workFolder() + "/export.txt"});
        },
        [] { return floorOnce(largestFile(), workFolder() + "/export-floor.txt", largestText()); });
}

// 6. tavrendel-cli import TEXT ARCHIVE, against reading the text file once
// and writing the archive once.
void Import(benchmark::State& state)
{
    bench::alternate(
        state, "Import",
        [] {
            return commandOnce({"import", largestTextFile(), workFolder() + "/import.gxt"});
        },
        [] { return floorOnce(largestTextFile(), workFolder() + "/import-floor.gxt", bench::largestBytes()); });
}

BENCHMARK(Export)->Apply(bench::pairFigure);
BENCHMARK(Import)->Apply(bench::pairFigure);

} // namespace

} // namespace tavrendel
