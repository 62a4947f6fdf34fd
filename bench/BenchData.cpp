/*
 * Builds the benchmarks' inputs once per run: the largest archive's bytes, a temporary work
 * folder, and both archives saved as files in it. Each accessor keeps its result in a
 * function-local static, so only the first call generates or writes, and writing either file first
 * creates the folder.
 */
#include "bench/BenchData.h"

#include "bench/ArchiveGenerator.h"
#include "files/Files.h"

#include <filesystem>
#include <stdexcept>

#include <stdlib.h>

namespace tavrendel {

namespace bench {

namespace {

struct Folder {
    std::string path;
    Folder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "tavrendel-bench-XXXXXX").string();
        // mkdtemp fills in the trailing XXXXXX of name in place, so the folder's real name is read
        // back from it.
        if (!mkdtemp(name.data()))
            throw std::runtime_error("cannot make a work folder in " + name);
        path = name;
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

const std::string& largestBytes()
{
    static const std::string bytes = generateArchive(largestShape);
    return bytes;
}

const std::string& workFolder()
{
    static const Folder folder;
    return folder.path;
}

namespace {

std::string fileOf(const std::string& fileName, const std::string& bytes)
{
    std::string name = workFolder() + "/" + fileName;
    if (const Result<void> saved = tavrendel::replaceFile(name, bytes); !saved)
        throw std::runtime_error("cannot write " + name + ": " + saved.error());
    return name;
}

} // namespace

const std::string& largestFile()
{
    static const std::string path = fileOf("largest.gxt", largestBytes());
    return path;
}

const std::string& sharedFile()
{
    static const std::string path = fileOf("shared.gxt", generateSharedArchive(sharedShape));
    return path;
}

} // namespace bench

} // namespace tavrendel
