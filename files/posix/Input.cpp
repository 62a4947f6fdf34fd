/*
 * These are stat lookups by name and InputFile, a regular file opened by name or taken from
 * standard input. Its size and stamp are fixed when it is opened. The bytes are then mapped whole,
 * read in pieces from the descriptor's place, or read at a given position. Each failure carries
 * the system's reason.
 */
#include "files/posix/System.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrendel {

namespace {

// stat follows links, so sockets and block devices are what fall to other.
FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::regular;
    if (S_ISDIR(mode))
        return FileKind::folder;
    if (S_ISCHR(mode) || S_ISFIFO(mode))
        return FileKind::stream;
    return FileKind::other;
}

} // namespace

Result<std::optional<FileStatus>> statusOf(const std::string& fileName)
{
    struct stat info;
    if (::stat(fileName.c_str(), &info) != 0) {
        // A missing file is an empty result, and any other error is a failure.
        if (errno == ENOENT)
            return std::optional<FileStatus>();
        return systemError(errno);
    }
    return std::optional<FileStatus>(FileStatus{kindOf(info.st_mode), stampFrom(info)});
}

std::optional<FileStamp> stampOf(const std::string& fileName)
{
    struct stat info;
    // Unlike statusOf, this gives nothing for every error, a missing file or not.
    if (::stat(fileName.c_str(), &info) != 0)
        return std::nullopt;
    return stampFrom(info);
}

InputFile::InputFile(FileHandle handle, std::size_t size, const FileStamp& stamp)
    : handle_(std::move(handle))
    , size_(size)
    , stamp_(stamp)
{
}

Result<InputFile> InputFile::open(const std::string& fileName)
{
    // Read-only, never O_CREAT: a name that names no file is reported, not
    // made. O_NONBLOCK keeps the open of a pipe from waiting for a writer.
    FileHandle file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.isOpen())
        return systemError(errno);
    struct stat info;
    if (::fstat(descriptorOf(file), &info) != 0)
        return systemError(errno);
    if (Result<void> regular = refuseUnlessRegular(info); !regular)
        return regular.failure();
    // A negative st_size counts as 0, which map turns into an empty mapping.
    return InputFile(std::move(file), info.st_size > 0 ? std::size_t(info.st_size) : 0, stampFrom(info));
}

std::optional<InputFile> InputFile::standardInput()
{
    struct stat info;
    // Only a regular file still at offset 0 is taken, since map and readAt count from the file's
    // start. A pipe fails lseek and is refused too.
    if (::fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode) || ::lseek(STDIN_FILENO, 0, SEEK_CUR) != 0)
        return std::nullopt;
    // A descriptor of its own, so that standard input stays open when this
    // file is closed.
    FileHandle copy(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
    if (!copy.isOpen())
        return std::nullopt;
    return InputFile(std::move(copy), info.st_size > 0 ? std::size_t(info.st_size) : 0, stampFrom(info));
}

std::string InputFile::name() const
{
    // The name holds only while this handle keeps the copied descriptor open.
    return "/dev/fd/" + std::to_string(descriptorOf(handle_));
}

Result<MappedBytes> InputFile::map() const
{
    // mmap refuses a length of 0, so an empty file gets an empty mapping without the call.
    if (size_ == 0)
        return MappedBytes();
    // Only the size_ bytes known at open are mapped, even if the file has grown since.
    void* const at = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, descriptorOf(handle_), 0);
    if (at == MAP_FAILED)
        return systemError(errno);
    return MappedBytes(at, size_);
}

void MappedBytes::release() noexcept
{
    // A null at_ is the empty mapping, which has nothing to unmap.
    if (at_)
        ::munmap(at_, size_);
}

Result<std::size_t> InputFile::read(char* into, std::size_t room)
{
    const ssize_t n = readSome(descriptorOf(handle_), into, room);
    if (n < 0)
        return systemError(errno);
    return std::size_t(n);
}

Result<std::size_t> InputFile::readAt(std::int64_t pos, char* into, std::size_t room)
{
    for (;;) {
        // pread leaves the descriptor's place alone, so readAt never moves where read goes on.
        // Only EINTR is retried, and 0 returns at the end.
        const ssize_t n = ::pread(descriptorOf(handle_), into, room, off_t(pos));
        if (n >= 0)
            return std::size_t(n);
        if (errno != EINTR)
            return systemError(errno);
    }
}

Result<std::size_t> readStandardInput(char* into, std::size_t room)
{
    const ssize_t n = readSome(STDIN_FILENO, into, room);
    if (n < 0)
        return systemError(errno);
    return std::size_t(n);
}

std::string homeFolder()
{
    // $HOME, as a shell takes it; the user's entry in the password database
    // where it is not set.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // The password entry's folder is copied into the string before any later lookup can overwrite
    // it. With neither source, the result is empty.
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

} // namespace tavrendel
