#include "cli/CommandOutput.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {
namespace {

Failure cannotSave(const std::string& name, const std::string& reason)
{
    return Failure{"Cannot save " + name + ": " + reason};
}

// A device or a pipe is opened for writing as it is, without creating or
// truncating anything. stat follows links, so /dev/stdout counts as what
// standard output is.
bool isStream(const std::string& name)
{
    struct stat info;
    return ::stat(name.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
}

Result<void> writeStream(const std::string& name, const Produce& produce)
{
    const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return cannotSave(name, std::strerror(errno));
    int failure = 0;
    const bool written = produce([fd, &failure](std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                failure = n < 0 ? errno : EIO;
                return false;
            }
            bytes.remove_prefix(std::size_t(n));
        }
        return true;
    });
    if (::close(fd) != 0 && written && errno != EINTR)
        failure = errno;
    if (!written || failure != 0)
        return cannotSave(name, std::strerror(failure != 0 ? failure : EIO));
    return {};
}

} // namespace

Result<void> writeOutput(const std::string& name, const Produce& produce, std::ostream& standardOutput,
                         Replaces replaces)
{
    if (name == "-") {
        const bool written = produce([&standardOutput](std::string_view bytes) {
            standardOutput.write(bytes.data(), std::streamsize(bytes.size()));
            return bool(standardOutput);
        });
        standardOutput.flush();
        if (!written || !standardOutput)
            return Failure{"Cannot write to standard output"};
        return {};
    }
    if (isStream(name))
        return writeStream(name, produce);
    if (replaces == Replaces::archivesOnly) {
        if (const Result<void> replaceable = gxt::replaceableByArchive(name); !replaceable)
            return cannotSave(name, replaceable.error());
    }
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

} // namespace cli
