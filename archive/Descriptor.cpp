/*
 * Owns one open descriptor, moving it but never copying it. Both destruction and move assignment
 * close it through release, so each descriptor is closed once. The helpers loop over write and
 * read, going on after EINTR and after short writes.
 */
#include "archive/Descriptor.h"

#include <cerrno>
#include <utility>

#include <unistd.h>

namespace posix {

Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    // Without this check a self-move would close the descriptor and then take -1 from itself.
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

Descriptor::~Descriptor()
{
    close();
}

int Descriptor::release()
{
    return std::exchange(fd_, -1);
}

bool Descriptor::close()
{
    // The descriptor is released before close is called, so a second close finds -1 and returns
    // true.
    const int fd = release();
    // Not retried after EINTR: the descriptor is gone whatever close says.
    return fd < 0 || ::close(fd) == 0;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 would otherwise loop forever; EIO gives the caller an errno to
        // report.
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

ssize_t readSome(int fd, char* into, std::size_t room)
{
    for (;;) {
        const ssize_t n = ::read(fd, into, room);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace posix
