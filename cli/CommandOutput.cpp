#include "cli/CommandOutput.h"

#include "gxt/Gxt.h"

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

// A device or pipe opened for writing as it is, without creating or
// truncating anything; stat follows links, so /dev/stdout counts as what
// standard output is.
bool isStream(const std::string& name)
{
    struct stat info;
    return ::stat(name.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
}

Result<void> writeStream(const std::string& name, std::string_view bytes)
{
    const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return cannotSave(name, std::strerror(errno));
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int errorNumber = n < 0 ? errno : EIO;
            ::close(fd);
            return cannotSave(name, std::strerror(errorNumber));
        }
        bytes.remove_prefix(std::size_t(n));
    }
    if (::close(fd) != 0 && errno != EINTR)
        return cannotSave(name, std::strerror(errno));
    return {};
}

} // namespace

Result<void> writeOutput(const std::string& name, std::string_view bytes, std::ostream& standardOutput)
{
    if (name == "-") {
        standardOutput.write(bytes.data(), std::streamsize(bytes.size()));
        standardOutput.flush();
        if (!standardOutput)
            return Failure{"Cannot write to standard output"};
        return {};
    }
    if (isStream(name))
        return writeStream(name, bytes);
    std::string error;
    if (!gxt::replaceFile(name, bytes, error))
        return cannotSave(name, error);
    return {};
}

} // namespace cli
