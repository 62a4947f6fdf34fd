#include "cli/CliFiles.h"

#include "cli/CommandOutput.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <unistd.h>

#ifndef TAVRENDEL_VERSION
#define TAVRENDEL_VERSION "unknown"
#endif

namespace cli {

std::string_view version()
{
    return TAVRENDEL_VERSION;
}

std::string counted(std::size_t count, std::string_view what)
{
    return std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s");
}

bool Arguments::has(std::string_view option) const
{
    return std::find(options.begin(), options.end(), option) != options.end();
}

std::string shownName(const std::string& fileName)
{
    return fileName == "-" ? "<stdin>" : fileName;
}

namespace {

// All of standard input, a piece at a time as it comes: a pipe hands over
// what its writer has written so far.
Result<std::string> readStandardInput()
{
    try {
        std::string bytes;
        char piece[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, piece, sizeof piece);
            if (n == 0)
                return bytes;
            if (n < 0 && errno != EINTR)
                return Failure{std::strerror(errno)};
            if (n > 0)
                bytes.append(piece, std::size_t(n));
        }
    } catch (const std::bad_alloc&) {
        return Failure{std::strerror(ENOMEM)};
    }
}

} // namespace

bool readInput(const std::string& fileName, std::string& bytes, std::ostream& err)
{
    Result<std::string> read = fileName == "-" ? readStandardInput() : gxt::readFile(fileName);
    if (!read) {
        err << (fileName == "-" ? "Cannot read standard input" : "Cannot open " + fileName) << ": " << read.error()
            << "\n";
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

Replaces textReplaces(const Arguments& args)
{
    return args.has("--force") ? Replaces::anyFile : Replaces::allButArchives;
}

namespace {

// The archive that Load made of the file, or nothing, having said why on err.
std::unique_ptr<ArchiveStore> accepted(gxt::LoadedFile& loaded, const std::string& fileName, std::ostream& err,
                                       int& status)
{
    if (!loaded.archive) {
        err << loaded.refusalMessage(fileName) << "\n";
        status = loaded.refusal == gxt::LoadedFile::Refusal::cannotOpen ? badUsage : problems;
        return nullptr;
    }
    return std::move(loaded.archive);
}

} // namespace

std::unique_ptr<ArchiveStore> loadArchive(const std::string& fileName, std::ostream& err, int& status)
{
    gxt::LoadedFile loaded = gxt::loadFile(fileName);
    return accepted(loaded, fileName, err, status);
}

std::unique_ptr<ArchiveStore> loadArchive(const std::string& fileName, std::string& bytes, std::ostream& err,
                                          int& status)
{
    gxt::LoadedFile loaded = gxt::loadFile(fileName, true);
    std::unique_ptr<ArchiveStore> archive = accepted(loaded, fileName, err, status);
    if (archive)
        bytes = std::move(loaded.bytes);
    return archive;
}

} // namespace cli
