#include "cli/CliFiles.h"

#include "cli/CommandOutput.h"
#include "gxt/Gxt.h"

#include <algorithm>

namespace cli {

bool Arguments::has(std::string_view option) const
{
    return std::find(options.begin(), options.end(), option) != options.end();
}

bool readInput(const std::string& fileName, std::string& bytes, std::ostream& err)
{
    Result<std::string> read = gxt::readFile(fileName);
    if (!read) {
        err << "Cannot open " << fileName << ": " << read.error() << "\n";
        return false;
    }
    bytes = std::move(*read);
    return true;
}

int writeCommandOutput(const std::string& name, std::string_view bytes, std::ostream& out, std::ostream& err,
                       Replaces replaces)
{
    return writeCommandOutput(
        name, [bytes](const gxt::ByteSink& sink) { return sink(bytes); }, out, err, replaces);
}

int writeCommandOutput(const std::string& name, const Produce& produce, std::ostream& out, std::ostream& err,
                       Replaces replaces)
{
    const Result<void> written = writeOutput(name, produce, out, replaces);
    if (written)
        return success;
    err << written.error() << "\n";
    return badUsage;
}

Replaces archiveReplaces(const Arguments& args)
{
    return args.has("--force") ? Replaces::anyFile : Replaces::archivesOnly;
}

std::unique_ptr<ArchiveStore> loadArchive(const std::string& fileName, std::ostream& err, int& status)
{
    gxt::LoadedArchive loaded = gxt::loadArchive(fileName);
    if (loaded.cannotRead) {
        err << "Cannot open " << fileName << ": " << loaded.error << "\n";
        status = badUsage;
        return nullptr;
    }
    if (!loaded.archive) {
        err << fileName << " is not a valid GXT archive: " << loaded.error << "\n";
        status = problems;
    }
    return std::move(loaded.archive);
}

std::unique_ptr<ArchiveStore> loadArchive(const std::string& fileName, std::string& bytes, std::ostream& err,
                                          int& status)
{
    if (!readInput(fileName, bytes, err)) {
        status = badUsage;
        return nullptr;
    }
    auto result = gxt::readArchive(bytes);
    if (!result) {
        err << fileName << " is not a valid GXT archive: " << result.error() << "\n";
        status = problems;
        return nullptr;
    }
    return std::move(*result);
}

} // namespace cli
