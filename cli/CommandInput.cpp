/*
 * Opens an input file for reading as raw bytes through a POSIX descriptor that InputFile owns and
 * closes once. open refuses directories, pipes, devices and anything else but a regular file, with
 * a message naming the file; read hands over what one read call gives.
 */
#include "cli/CommandInput.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {
namespace {

Failure cannotOpen(const std::string& name, const std::string& reason)
{
    return Failure{"Cannot open " + name + ": " + reason};
}

} // namespace

Result<InputFile> InputFile::open(const std::string& name)
{
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer; the
    // pipe is then refused.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return cannotOpen(name, std::strerror(errno));
    struct stat info;
    const char* refusal = nullptr;
    if (::fstat(fd, &info) != 0)
        refusal = std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        refusal = std::strerror(EISDIR);
    else if (!S_ISREG(info.st_mode))
        refusal = "Not a regular file";
    if (refusal) {
        const std::string reason = refusal;
        ::close(fd);
        return cannotOpen(name, reason);
    }
    return InputFile(name, fd);
}

InputFile::InputFile(InputFile&& other) noexcept : name_(std::move(other.name_)), fd_(other.fd_)
{
    // The moved-from object keeps -1, so only the new owner's destructor closes the descriptor.
    other.fd_ = -1;
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Result<std::size_t> InputFile::read(char* into, std::size_t room)
{
    for (;;) {
        const ssize_t n = ::read(fd_, into, room);
        if (n >= 0)
            return std::size_t(n);
        // A read cut short by a signal is tried again; 0 means the end of the file.
        if (errno != EINTR)
            return cannotOpen(name_, std::strerror(errno));
    }
}

} // namespace cli
