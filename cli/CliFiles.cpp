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

namespace {

std::unique_ptr<ArchiveStore> readOrSay(Result<std::unique_ptr<ArchiveStore>> result, const std::string& fileName,
                                        std::ostream& err, int& status)
{
    if (!result) {
        err << fileName << " is not a valid GXT archive: " << result.error() << "\n";
        status = problems;
        return nullptr;
    }
    return std::move(*result);
}

} // namespace

std::unique_ptr<ArchiveStore> loadArchive(const std::string& fileName, std::ostream& err, int& status)
{
    Result<ByteBlock> bytes = gxt::readFileBlock(fileName);
    if (!bytes) {
        err << "Cannot open " << fileName << ": " << bytes.error() << "\n";
        status = badUsage;
        return nullptr;
    }
    return readOrSay(gxt::readArchive(std::move(*bytes)), fileName, err, status);
}

std::unique_ptr<ArchiveStore> loadArchive(const std::string& fileName, std::string& bytes, std::ostream& err,
                                          int& status)
{
    if (!readInput(fileName, bytes, err)) {
        status = badUsage;
        return nullptr;
    }
    return readOrSay(gxt::readArchive(bytes), fileName, err, status);
}

} // namespace cli
