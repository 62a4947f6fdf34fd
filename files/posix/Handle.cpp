/*
 * A FileHandle owns one descriptor. A move hands it over through release, which leaves the source
 * holding none, so only one handle ever closes it. The destructor and move-assignment close what
 * is held and drop any error, while close reports it. The helpers after it turn errno into a
 * Failure with strerror's text, and write or read again after EINTR.
 */
#include "files/posix/System.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace tavrendel {

FileHandle::FileHandle(FileHandle&& other) noexcept : native_(other.release()) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this check, moving a handle into itself would close the descriptor it keeps.
    if (this != &other) {
        (void)close();
        native_ = other.release();
    }
    return *this;
}

FileHandle::~FileHandle()
{
    (void)close();
}

FileHandle::Native FileHandle::release()
{
    return std::exchange(native_, none);
}

Result<void> FileHandle::close()
{
    // Released first, so the handle holds none even when close fails, and the destructor never
    // closes that number a second time.
    const Native handle = release();
    // Not retried after EINTR: the descriptor is gone whatever close says,
    // and an interrupted close reports no error of the file.
    if (handle != none && ::close(int(handle)) != 0 && errno != EINTR)
        return systemError(errno);
    return {};
}

Failure outOfMemory()
{
    return systemError(ENOMEM);
}

Failure systemError(int errorNumber)
{
    return Failure::ofSystem(std::strerror(errorNumber));
}

Result<void> refuseUnlessRegular(const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return {};
    if (S_ISDIR(info.st_mode))
        return systemError(EISDIR);
    return Failure::ofSystem("Not a regular file");
}

FileStamp stampFrom(const struct stat& info)
{
    const auto nanoseconds = [](const timespec& time) {
        // For example, tv_sec 2 and tv_nsec 5 give 2000000005.
        return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::int64_t(info.st_size),
            nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes none of a nonempty buffer sets no errno, so EIO gives the caller
            // a reason.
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

} // namespace tavrendel
