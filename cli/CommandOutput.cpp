#include "cli/CommandOutput.h"

#include "archive/Descriptor.h"
#include "cli/CliFiles.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtNames.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {
namespace {

Failure cannotSave(const std::string& name, const std::string& reason)
{
    return Failure{"Cannot save " + name + ": " + reason, badUsage};
}

Failure cannotWriteStandardOutput(int error)
{
    return Failure{std::string("Cannot write to standard output: ") + std::strerror(error != 0 ? error : EIO),
                   badUsage};
}

// A device or a pipe is opened for writing as it is, without creating or
// truncating anything.
bool isStream(const std::string& name)
{
    struct stat info;
    return ::stat(name.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
}

// Writes what produce makes through the descriptor; 0 when all of it was
// written, else the system's reason.
int writeThrough(int fd, const Produce& produce)
{
    int failure = 0;
    const bool written = produce([fd, &failure](std::string_view bytes) {
        if (posix::writeAll(fd, bytes))
            return true;
        failure = errno;
        return false;
    });
    return written ? 0 : failure != 0 ? failure : EIO;
}

Result<void> writeStream(const std::string& name, const Produce& produce)
{
    const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return cannotSave(name, std::strerror(errno));
    int failure = writeThrough(fd, produce);
    if (::close(fd) != 0 && failure == 0 && errno != EINTR)
        failure = errno;
    if (failure != 0)
        return cannotSave(name, std::strerror(failure));
    return {};
}

Result<void> writeStandardOutput(const Produce& produce, std::ostream& standardOutput)
{
    errno = 0;
    const bool written = produce([&standardOutput](std::string_view bytes) {
        standardOutput.write(bytes.data(), std::streamsize(bytes.size()));
        return bool(standardOutput);
    });
    standardOutput.flush();
    if (!written || !standardOutput)
        return cannotWriteStandardOutput(errno);
    return {};
}

// Whether the output may replace the regular file at the name.
Result<void> mayReplace(const std::string& name, Replaces replaces)
{
    if (replaces == Replaces::archivesOnly)
        return gxt::replaceableByArchive(name);
    if (replaces == Replaces::allButArchives)
        return gxt::replaceableByText(name);
    return {};
}

} // namespace

Result<void> writeOutput(const std::string& name, const Produce& produce, std::ostream& standardOutput,
                         Replaces replaces)
{
    if (name == "-")
        return writeStandardOutput(produce, standardOutput);
    if (const std::optional<int> descriptor = gxt::descriptorNamed(name)) {
        if (*descriptor == STDOUT_FILENO)
            return writeStandardOutput(produce, standardOutput);
        if (const int failure = writeThrough(*descriptor, produce); failure != 0)
            return cannotSave(name, std::strerror(failure));
        return {};
    }
    if (isStream(name))
        return writeStream(name, produce);
    if (const Result<void> allowed = mayReplace(name, replaces); !allowed)
        return cannotSave(name, allowed.error());
    if (const Result<void> replaced = gxt::replaceFile(name, produce); !replaced)
        return cannotSave(name, replaced.error());
    return {};
}

Result<void> writeOutput(const std::string& name, std::string_view bytes, std::ostream& standardOutput,
                         Replaces replaces)
{
    return writeOutput(
        name, [bytes](const gxt::ByteSink& sink) { return sink(bytes); }, standardOutput, replaces);
}

int finishStandardOutput(int status, std::ostream& out, std::ostream& err)
{
    errno = 0;
    out.flush();
    const bool failed = !out || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!failed || status == badUsage)
        return status;
    err << "tavrendel-cli: " << cannotWriteStandardOutput(errno).message << "\n";
    return badUsage;
}

} // namespace cli
