#include "files/posix/Temporary.h"

#include "files/posix/System.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrendel {

namespace {

constexpr char prefix[] = ".tavrendel-";
constexpr std::size_t prefixLength = sizeof prefix - 1;

// The name of a temporary file in the folder: the prefix and its inode
// number.
std::string stampedName(const std::string& folder, ino_t inode)
{
    return folder + prefix + std::to_string(inode);
}

// The inode number that a temporary file's name carries, in decimal
// without a leading 0; nothing for any other name.
std::optional<ino_t> stampedInode(std::string_view name)
{
    if (!name.starts_with(prefix))
        return std::nullopt;
    const std::string_view digits = name.substr(prefixLength);
    if (digits.empty() || digits.size() > 20 || digits[0] == '0')
        return std::nullopt;
    unsigned long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return ino_t(number);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether what stands at the name can be nothing but a temporary file
// that a save of this user left: a regular file of the user, with no other
// link, whose name carries its inode number.
bool isOwnLeftover(const char* name, const struct stat& info)
{
    const std::optional<ino_t> stamped = stampedInode(name);
    return stamped && *stamped == info.st_ino && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
           && info.st_nlink == 1;
}

// Removes the leftover temporary files in the folder that no save holds
// locked. Whatever cannot be looked at, opened or locked is left alone.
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
        if (!stampedInode(name) || ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0
            || !isOwnLeftover(name, named))
            continue;
        const FileHandle file(::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!file.isOpen())
            continue;
        // Locked: a save is writing it. Once locked here, the name must still
        // lead to the same file: a save that has just finished renamed it
        // away, and the name is then no longer its.
        struct stat opened;
        if (::fstat(descriptorOf(file), &opened) == 0 && sameFile(opened, named)
            && ::flock(descriptorOf(file), LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named))
            ::unlinkat(dirFd, name, 0);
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

namespace {

// A file made without a name, locked, and then given its stamped name:
// a save killed before that leaves nothing behind, and the name is never
// one that the clean-up could take for another save's. linkat never
// replaces a file. None where the file system cannot make such files.
FileHandle createUnnamed(const std::string& folder, std::string& name)
{
    FileHandle file(::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!file.isOpen())
        return file;
    (void)lockExclusive(descriptorOf(file));
    struct stat info;
    const std::string self = "/proc/self/fd/" + std::to_string(descriptorOf(file));
    if (::fstat(descriptorOf(file), &info) != 0
        || ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, stampedName(folder, info.st_ino).c_str(), AT_SYMLINK_FOLLOW) != 0)
        return FileHandle();
    name = stampedName(folder, info.st_ino);
    return file;
}

// Elsewhere, a file that mkostemp names, locked and then renamed to its
// stamped name, never over another file. Where the file system cannot
// rename so, it keeps mkostemp's name, which no clean-up removes.
Result<FileHandle> createNamed(const std::string& folder, std::string& name)
{
    name = folder + prefix + "XXXXXX";
    FileHandle file(::mkostemp(name.data(), O_CLOEXEC));
    if (!file.isOpen())
        return systemError(errno);
    (void)lockExclusive(descriptorOf(file));
    struct stat info;
    if (::fstat(descriptorOf(file), &info) != 0) {
        const Failure failure = systemError(errno);
        ::unlink(name.c_str());
        return failure;
    }
    const std::string stamped = stampedName(folder, info.st_ino);
    if (::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, stamped.c_str(), RENAME_NOREPLACE) == 0)
        name = stamped;
    return file;
}

} // namespace

Result<void> TemporaryFile::create(const std::string& folder)
{
    removeStrayTemporaries(folder);
    // Locked before it takes the name that the clean-up looks for. Where the
    // file system cannot lock, the file goes unlocked; the clean-up there
    // cannot lock it either, and so leaves it alone.
    std::string name;
    FileHandle file = createUnnamed(folder, name);
    if (!file.isOpen()) {
        Result<FileHandle> named = createNamed(folder, name);
        if (!named)
            return named.failure();
        file = std::move(*named);
    }
    // A second descriptor of the same open file keeps the lock when the
    // first is closed before the rename.
    FileHandle lock(::fcntl(descriptorOf(file), F_DUPFD_CLOEXEC, 0));
    if (!lock.isOpen()) {
        const Failure failure = systemError(errno);
        ::unlink(name.c_str());
        return failure;
    }
    name_ = std::move(name);
    fd_ = std::move(file);
    lockFd_ = std::move(lock);
    return {};
}

Result<void> TemporaryFile::closeWritten()
{
    return fd_.close();
}

struct stat TemporaryFile::status() const
{
    struct stat info {};
    if (::fstat(descriptorOf(lockFd_), &info) != 0)
        info = {};
    return info;
}

void TemporaryFile::remove()
{
    ::unlink(name_.c_str());
}

} // namespace tavrendel
