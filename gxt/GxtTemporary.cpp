#include "gxt/GxtTemporary.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gxt {

namespace {

constexpr char prefix[] = ".tavrendel-";
constexpr std::size_t prefixLength = sizeof prefix - 1;
constexpr std::size_t randomLength = 6; // the XXXXXX that mkostemp fills

bool isTemporaryName(const char* name)
{
    if (std::strncmp(name, prefix, prefixLength) != 0 || std::strlen(name) != prefixLength + randomLength)
        return false;
    for (const char* c = name + prefixLength; *c; ++c) {
        const bool letterOrDigit = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!letterOrDigit)
            return false;
    }
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary files in the folder that no save holds locked.
// Whatever cannot be looked at, opened or locked is left alone.
void removeStrayTemporaries(const std::string& folder)
{
    DIR* const dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* const name = entry->d_name;
        struct stat named;
        // Only regular files are opened: opening a device can have effects.
        if (!isTemporaryName(name) || ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(named.st_mode))
            continue;
        const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Locked: a save is writing it. Once locked here, the name must still
        // lead to the same file: a save that has just finished renamed it
        // away, and the name is then no longer its.
        struct stat opened;
        if (::fstat(fd, &opened) == 0 && sameFile(opened, named) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named))
            ::unlinkat(dirFd, name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

int lockExclusive(int fd)
{
    int result;
    do
        result = ::flock(fd, LOCK_EX);
    while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

TemporaryFile::~TemporaryFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

Result<void> TemporaryFile::create(const std::string& folder)
{
    removeStrayTemporaries(folder);
    // Another save's clean-up may find the new file in the moment between its
    // making and its locking, and remove it; the lock then holds a file
    // without a name, and another name is taken.
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string name = folder + prefix + std::string(randomLength, 'X');
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return Failure{std::strerror(errno)};
        // Where the file system cannot lock, the file goes unlocked; the
        // clean-up there cannot lock it either, and so leaves it alone.
        (void)lockExclusive(fd);
        struct stat info;
        if (::fstat(fd, &info) != 0) {
            Failure failure{std::strerror(errno)};
            ::close(fd);
            ::unlink(name.c_str());
            return failure;
        }
        if (info.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        // A second descriptor of the same open file keeps the lock when the
        // first is closed before the rename.
        const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (lockFd < 0) {
            Failure failure{std::strerror(errno)};
            ::close(fd);
            ::unlink(name.c_str());
            return failure;
        }
        name_ = std::move(name);
        fd_ = fd;
        lockFd_ = lockFd;
        return {};
    }
    return Failure{std::strerror(EEXIST)};
}

Result<void> TemporaryFile::closeWritten()
{
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return Failure{std::strerror(errno)};
    return {};
}

void TemporaryFile::remove()
{
    ::unlink(name_.c_str());
}

} // namespace gxt
