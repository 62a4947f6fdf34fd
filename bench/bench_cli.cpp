// Figure 6: the command-line tool's export and import of the text form on
// the largest archive, each as the command runs it (read the input file,
// convert, replace the output file), beside the floor of reading the input
// and writing the output's bytes once in the same way.
#include "bench/BenchData.h"
#include "bench/Figure.h"
#include "bench/FileFloors.h"

#include "cli/CliCommands.h"
#include "cli/ExportFormat.h"
#include "gxt/GxtFormat.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sstream>

namespace {

using bench::largestFile;
using bench::workFolder;

// The text form of the largest archive, and that text as a file.
const std::string& largestText()
{
    static const std::string text = exportformat::exportText(**gxt::readArchive(bench::largestBytes()));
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

// Untimed: gives the pages that an iteration freed back to the system.
void trim(benchmark::State& state)
{
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

void runCommand(benchmark::State& state, const std::vector<std::string>& args)
{
    for (auto _ : state) {
        std::ostringstream out, err;
        if (runCli(args, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
        trim(state);
    }
}

void floor(benchmark::State& state, const std::string& input, const std::string& output, std::string_view bytes)
{
    for (auto _ : state) {
        if (!bench::readOnce(input) || !bench::replaceOnce(output, bytes)) {
            state.SkipWithError("cannot read or write the floor's files");
            break;
        }
        trim(state);
    }
}

// 6. tavrendel-cli export ARCHIVE OUT
void Export(benchmark::State& state)
{
    runCommand(state, {"export", largestFile(), workFolder() + "/export.txt"});
}

// Floor of export: read the archive file once, write the text once.
void ExportFloor(benchmark::State& state)
{
    floor(state, largestFile(), workFolder() + "/export-floor.txt", largestText());
}

// 6. tavrendel-cli import TEXT ARCHIVE
void Import(benchmark::State& state)
{
    runCommand(state, {"import", largestTextFile(), workFolder() + "/import.gxt"});
}

// Floor of import: read the text file once, write the archive once.
void ImportFloor(benchmark::State& state)
{
    floor(state, largestTextFile(), workFolder() + "/import-floor.gxt", bench::largestBytes());
}

BENCHMARK(Export)->Apply(bench::figure);
BENCHMARK(ExportFloor)->Apply(bench::figure);
BENCHMARK(Import)->Apply(bench::figure);
BENCHMARK(ImportFloor)->Apply(bench::figure);

} // namespace
