/*
 * Small helpers that the commands share: counted nouns, option lookups, the messages and exit
 * statuses for input that cannot be read, and the choice of which existing files an output may
 * replace. loadArchive turns Load's refusal into a Failure whose status tells an unopenable file
 * (badUsage) from a file that is no archive (problems).
 */
#include "cli/CliFiles.h"

#include "archive/ProgramVersion.h"
#include "cli/CommandOutput.h"
#include "files/Files.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace tavrendel {

namespace cli {

std::string_view version()
{
    return projectVersion();
}

std::string counted(std::size_t count, std::string_view what)
{
    // Only a count of exactly 1 drops the s: counted(0, "key") gives "0 keys", counted(1, "key")
    // gives "1 key".
    return std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s");
}

bool Arguments::has(std::string_view option) const
{
    return std::find(options.begin(), options.end(), option) != options.end();
}

std::optional<std::string> Arguments::value(std::string_view option) const
{
    // Walks from the back, so a repeated option yields its last value: --language=de then
    // --language fr gives "fr".
    for (auto given = values.rbegin(); given != values.rend(); ++given) {
        if (given->first == option)
            return given->second;
    }
    return std::nullopt;
}

std::string shownName(const std::string& fileName)
{
    return fileName == "-" ? "<stdin>" : fileName;
}

Failure cannotRead(const std::string& fileName, const std::string& reason)
{
    return Failure{(fileName == "-" ? "Cannot read standard input" : "Cannot open " + fileName) + ": " + reason,
                   badUsage};
}

Result<std::size_t> readStandardInput(char* into, std::size_t room)
{
    // Qualified with tavrendel:: because, inside cli, the bare name would find this function
    // itself and recurse.
    Result<std::size_t> n = tavrendel::readStandardInput(into, room);
    if (!n)
        return cannotRead("-", n.error());
    return n;
}

Result<Status> statusOf(const Result<void>& written)
{
    if (!written)
        return written.failure();
    return success;
}

Replaces archiveReplaces(const Arguments& args)
{
    return args.has("--force") ? Replaces::anyFile : Replaces::archivesOnly;
}

Replaces textReplaces(const Arguments& args)
{
    return args.has("--force") ? Replaces::anyFile : Replaces::allButArchives;
}

Result<gxt::LoadedFile> loadArchive(const std::string& fileName, bool keepBytes)
{
    gxt::LoadedFile loaded = gxt::loadFile(fileName, keepBytes);
    if (!loaded.archive)
        return Failure{loaded.refusalMessage(fileName),
                       loaded.refusal == gxt::LoadedFile::Refusal::cannotOpen ? badUsage : problems};
    return loaded;
}

} // namespace cli

} // namespace tavrendel
