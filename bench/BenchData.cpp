#include "bench/BenchData.h"

#include "bench/ArchiveGenerator.h"
#include "files/Files.h"

#include <filesystem>
#include <stdexcept>

#include <stdlib.h>

namespace bench {

namespace {

struct Folder {
    std::string path;
    Folder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "tavrendel-bench-XXXXXX").string();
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

const std::string& largestFile()
{
    static const std::string path = [] {
        std::string name = workFolder() + "/largest.gxt";
        if (const Result<void> saved = tavrendel::replaceFile(name, largestBytes()); !saved)
            throw std::runtime_error("cannot write " + name + ": " + saved.error());
        return name;
    }();
    return path;
}

} // namespace bench
