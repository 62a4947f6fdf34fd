// Figures 1 to 3: Load, Save, and parse plus write in memory, each beside the
// least work that the same bytes need (its floor). Teardown of what an
// iteration made is not timed, for a figure and its floor alike, and gives
// every freed page back to the system: each iteration starts on fresh
// pages, as the first Load or Save of a started editor does.
#include "bench/BenchData.h"
#include "bench/Figure.h"
#include "bench/FileFloors.h"

#include "files/Files.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtFormat.h"

#include <benchmark/benchmark.h>

#include <memory>

#include <malloc.h>

namespace {

using bench::largestBytes;
using bench::largestFile;
using bench::workFolder;

// Untimed: frees what an iteration made, and the pages with it.
template<typename... Things>
void tearDown(benchmark::State& state, Things&... things)
{
    state.PauseTiming();
    ((things = {}), ...);
    malloc_trim(0);
    state.ResumeTiming();
}

// 1. Load, as the Load button does it: the file's header and size looked
// at, then the file read through a window of 256 KiB into a fresh store.
void loadFigure(benchmark::State& state, const std::string& file)
{
    for (auto _ : state) {
        gxt::LoadedFile loaded = gxt::loadFile(file);
        if (!loaded.archive) {
            state.SkipWithError(loaded.reason.c_str());
            break;
        }
        tearDown(state, loaded.archive, loaded.bytes);
    }
}

// Floor of 1: one read of the whole file into a buffer of its size.
void loadFloor(benchmark::State& state, const std::string& file)
{
    for (auto _ : state) {
        std::unique_ptr<char[]> buffer = bench::readOnce(file);
        if (!buffer) {
            state.SkipWithError("cannot read the archive");
            break;
        }
        benchmark::DoNotOptimize(buffer.get());
        tearDown(state, buffer);
    }
}

void Load(benchmark::State& state)
{
    loadFigure(state, largestFile());
}

void LoadFloor(benchmark::State& state)
{
    loadFloor(state, largestFile());
}

// 9. Load of an archive whose keys share texts (sharedShape), against the
// same floor: each shared text is decoded once.
void LoadShared(benchmark::State& state)
{
    loadFigure(state, bench::sharedFile());
}

void LoadSharedFloor(benchmark::State& state)
{
    loadFloor(state, bench::sharedFile());
}

// 2. Save, as the Save button does it: the file replaced with the bytes of
// the store, written as they are laid out.
void Save(benchmark::State& state)
{
    const std::unique_ptr<ArchiveStore> store = std::move(*gxt::readArchive(largestBytes()));
    const std::string file = workFolder() + "/save.gxt";
    const auto write = [&store](const gxt::ByteSink& sink) { return gxt::writeArchive(*store, sink); };
    for (auto _ : state) {
        if (const Result<void> saved = tavrendel::replaceFile(file, write); !saved) {
            state.SkipWithError(saved.error().c_str());
            break;
        }
        gxt::setTextOffsets(*store);
        tearDown(state);
    }
}

// Floor of 2: the same bytes written to a new file in the same folder,
// flushed, renamed over the old one, and the folder flushed, as Save does.
void SaveFloor(benchmark::State& state)
{
    const std::string& bytes = largestBytes();
    const std::string file = workFolder() + "/floor.gxt";
    for (auto _ : state) {
        if (!bench::replaceOnce(file, bytes)) {
            state.SkipWithError("cannot write the floor's file");
            break;
        }
        tearDown(state);
    }
}

// 3. Parse and write in memory, no disk.
void ParseWrite(benchmark::State& state)
{
    const std::string& bytes = largestBytes();
    for (auto _ : state) {
        std::unique_ptr<ArchiveStore> archive = std::move(*gxt::readArchive(bytes));
        std::string written = gxt::writeArchive(*archive);
        benchmark::DoNotOptimize(written.data());
        tearDown(state, archive, written);
    }
}

// Floor of 3: the least work that parsing and writing back needs: every
// 16-bit unit decoded into its character (the low byte, as the reader does
// for the texts) in fresh memory, and the same characters encoded back into
// units in a fresh buffer of the file's size.
void ParseWriteFloor(benchmark::State& state)
{
    const std::string& bytes = largestBytes();
    const auto* units = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t count = bytes.size() / 2;
    for (auto _ : state) {
        std::unique_ptr<char[]> characters(new char[count]);
        char* const decoded = characters.get();
        for (std::size_t i = 0; i < count; ++i)
            decoded[i] = char(units[2 * i]);
        benchmark::DoNotOptimize(decoded);
        std::string file(bytes.size(), '\0');
        auto* const encoded = reinterpret_cast<unsigned char*>(file.data());
        for (std::size_t i = 0; i < count; ++i) {
            encoded[2 * i] = static_cast<unsigned char>(decoded[i]);
            encoded[2 * i + 1] = 0;
        }
        benchmark::DoNotOptimize(file.data());
        benchmark::ClobberMemory();
        tearDown(state, characters, file);
    }
}

BENCHMARK(Load)->Apply(bench::figure);
BENCHMARK(LoadFloor)->Apply(bench::figure);
BENCHMARK(Save)->Apply(bench::figure);
BENCHMARK(SaveFloor)->Apply(bench::figure);
BENCHMARK(ParseWrite)->Apply(bench::figure);
BENCHMARK(ParseWriteFloor)->Apply(bench::figure);
BENCHMARK(LoadShared)->Apply(bench::figure);
BENCHMARK(LoadSharedFloor)->Apply(bench::figure);

} // namespace
