// Figures 1 to 3 and 9: Load, Save, and parse plus write in memory, each
// measured in turn with the least work that the same bytes need (its
// floor). Teardown of what a run made is not timed, for a figure and its
// floor alike, and gives every freed page back to the system: each run
// starts on fresh pages, as the first Load or Save of a started editor does.
#include "bench/Alternate.h"
#include "bench/BenchData.h"
#include "bench/FileFloors.h"

#include "files/Files.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtFormat.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include <malloc.h>

namespace tavrendel {

namespace {

using bench::largestBytes;
using bench::largestFile;
using bench::threadCpuMilliseconds;
using bench::workFolder;

// Untimed: frees what a run made, and the pages with it.
template<typename... Things>
void tearDown(Things&... things)
{
    ((things = {}), ...);
    malloc_trim(0);
}

// 1. Load, as the Load button does it: the file's header and size looked
// at, then the file read through a window of 256 KiB into a fresh store.
double loadOnce(const std::string& file)
{
    gxt::LoadedFile loaded;
    const double milliseconds = threadCpuMilliseconds([&] { loaded = gxt::loadFile(file); });
    if (!loaded.archive)
        throw std::runtime_error(loaded.reason);
    tearDown(loaded.archive, loaded.bytes);
    return milliseconds;
}

// Floor of 1: one read of the whole file into a buffer of its size.
double loadFloorOnce(const std::string& file)
{
    std::unique_ptr<char[]> buffer;
    const double milliseconds = threadCpuMilliseconds([&] { buffer = bench::readOnce(file); });
    if (!buffer)
        throw std::runtime_error("cannot read the archive");
    benchmark::DoNotOptimize(buffer.get());
    tearDown(buffer);
    return milliseconds;
}

void Load(benchmark::State& state)
{
    bench::alternate(
        state, "Load", [] { return loadOnce(largestFile()); }, [] { return loadFloorOnce(largestFile()); });
}

// 9. Load of an archive whose keys share texts (sharedShape), against the
// same floor: each shared text is decoded once.
void LoadShared(benchmark::State& state)
{
    bench::alternate(
        state, "LoadShared", [] { return loadOnce(bench::sharedFile()); },
        [] { return loadFloorOnce(bench::sharedFile()); });
}

// 2. Save, as the Save button does it: the file replaced with the bytes of
// the store, written as they are laid out. Against the same bytes written
// to a new file in the same folder, flushed, renamed over the old one, and
// the folder flushed, as Save does. Both wait for the disk: wall time.
void Save(benchmark::State& state)
{
    const std::unique_ptr<ArchiveStore> store = std::move(*gxt::readArchive(largestBytes()));
    const std::string file = workFolder() + "/save.gxt", floorFile = workFolder() + "/floor.gxt";
    const auto write = [&store](const gxt::ByteSink& sink) { return gxt::writeArchive(*store, sink); };
    const auto save = [&] {
        Result<void> saved;
        const double milliseconds = bench::wallMilliseconds([&] {
            saved = tavrendel::replaceFile(file, write);
            gxt::setTextOffsets(*store);
        });
        if (!saved)
            throw std::runtime_error(saved.error());
        tearDown();
        return milliseconds;
    };
    const auto floor = [&] {
        bool replaced = false;
        const double milliseconds =
            bench::wallMilliseconds([&] { replaced = bench::replaceOnce(floorFile, largestBytes()); });
        if (!replaced)
            throw std::runtime_error("cannot write the floor's file");
        tearDown();
        return milliseconds;
    };
    bench::alternate(state, "Save", save, floor);
}

// 3. Parse and write in memory, no disk.
double parseWriteOnce()
{
    const std::string& bytes = largestBytes();
    std::unique_ptr<ArchiveStore> archive;
    std::string written;
    const double milliseconds = threadCpuMilliseconds([&] {
        archive = std::move(*gxt::readArchive(bytes));
        written = gxt::writeArchive(*archive);
        benchmark::DoNotOptimize(written.data());
    });
    tearDown(archive, written);
    return milliseconds;
}

// Floor of 3: the least work that parsing and writing back needs: every
// 16-bit unit decoded into its character (the low byte, as the reader does
// for the texts) in fresh memory, and the same characters encoded back into
// units in a fresh buffer of the file's size.
double parseWriteFloorOnce()
{
    const std::string& bytes = largestBytes();
    const auto* units = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t count = bytes.size() / 2;
    std::unique_ptr<char[]> characters;
    std::string file;
    const double milliseconds = threadCpuMilliseconds([&] {
        characters.reset(new char[count]);
        char* const decoded = characters.get();
        for (std::size_t i = 0; i < count; ++i)
            decoded[i] = char(units[2 * i]);
        benchmark::DoNotOptimize(decoded);
        file.assign(bytes.size(), '\0');
        auto* const encoded = reinterpret_cast<unsigned char*>(file.data());
        for (std::size_t i = 0; i < count; ++i) {
            encoded[2 * i] = static_cast<unsigned char>(decoded[i]);
            encoded[2 * i + 1] = 0;
        }
        benchmark::DoNotOptimize(file.data());
        benchmark::ClobberMemory();
    });
    tearDown(characters, file);
    return milliseconds;
}

void ParseWrite(benchmark::State& state)
{
    bench::alternate(state, "ParseWrite", parseWriteOnce, parseWriteFloorOnce);
}

BENCHMARK(Load)->Apply(bench::pairFigure);
BENCHMARK(Save)->Apply(bench::pairFigure);
BENCHMARK(ParseWrite)->Apply(bench::pairFigure);
BENCHMARK(LoadShared)->Apply(bench::pairFigure);

} // namespace

} // namespace tavrendel
