#include "gxt/Gxt.h"
#include "gxt/GxtLayout.h"
#include "gxt/GxtTemporary.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The one place that touches files. Failures come back as the system's own
// reason (strerror), which the window shows after the file name.
//
// Where Qt may be used, QSaveFile does what replaceFile does (temporary file,
// flush, rename). The core links no Qt, so that the command-line tool, the
// tests and the fuzzer need none; hence this small POSIX replacement, which
// also keeps the file's owner and permissions, follows symbolic links and
// clears away the temporary files of killed saves.
namespace gxt {

namespace {

Failure systemError(int errorNumber)
{
    return Failure{std::strerror(errorNumber)};
}

// Only regular files are archives: reading a device or a pipe might never
// end, and renaming over one would replace it with a file.
Result<void> refuseUnlessRegular(const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return {};
    if (S_ISDIR(info.st_mode))
        return systemError(EISDIR);
    return Failure{"Not a regular file"};
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// The file that a name stands for, following symbolic links to their end,
// so that a save through a link replaces the file it points to and the link
// stays. A name with nothing behind it (yet) stands for itself.
Result<std::string> followLinks(const std::string& fileName)
{
    std::string target = fileName;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return target;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0)
            return systemError(errno);
        link.resize(std::size_t(n));
        // A relative link counts from the folder that holds the link.
        const auto slash = target.rfind('/');
        if (!link.starts_with('/') && slash != std::string::npos)
            link = target.substr(0, slash + 1) + link;
        target = std::move(link);
    }
    return systemError(ELOOP);
}

mode_t currentUmask()
{
    // umask can only be read by setting it; the program has one thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

Result<InputFile> InputFile::open(const std::string& fileName)
{
    // Read-only, never O_CREAT: a name that names no file is reported, not
    // made. O_NONBLOCK keeps the open of a pipe from waiting for a writer.
    Descriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return systemError(errno);
    struct stat info;
    if (::fstat(file.get(), &info) != 0)
        return systemError(errno);
    if (Result<void> regular = refuseUnlessRegular(info); !regular)
        return Failure{regular.error()};
    return InputFile(file.release(), info.st_size > 0 ? std::size_t(info.st_size) : 0);
}

InputFile::InputFile(InputFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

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
        if (errno != EINTR)
            return systemError(errno);
    }
}

namespace {

// Reads into `into` until it is full or the file ends; the count read.
Result<std::size_t> readUpTo(InputFile& file, char* into, std::size_t count)
{
    std::size_t filled = 0;
    while (filled < count) {
        const Result<std::size_t> n = file.read(into + filled, count - filled);
        if (!n)
            return n;
        if (*n == 0)
            break;
        filled += *n;
    }
    return filled;
}

// Appends what is left of the file to `bytes`.
Result<void> readRest(InputFile& file, std::string& bytes)
{
    for (;;) {
        char more[64 * 1024];
        const Result<std::size_t> n = file.read(more, sizeof more);
        if (!n)
            return Failure{n.error()};
        if (*n == 0)
            return {};
        bytes.append(more, *n);
    }
}

} // namespace

Result<std::string> readFile(const std::string& fileName)
{
    Result<InputFile> file = InputFile::open(fileName);
    if (!file)
        return Failure{file.error()};
    // The size is taken as a hint; reading goes on to the end of the file,
    // in case it grew meanwhile.
    std::string data(file->size(), '\0');
    const Result<std::size_t> filled = readUpTo(*file, data.data(), data.size());
    if (!filled)
        return Failure{filled.error()};
    if (*filled < data.size()) {
        data.resize(*filled);
        return data;
    }
    if (Result<void> rest = readRest(*file, data); !rest)
        return Failure{rest.error()};
    return data;
}

Result<void> replaceableByArchive(const std::string& fileName)
{
    // Only a regular file that holds something is read: a pipe is never
    // waited on, nor read.
    struct stat info;
    if (::stat(fileName.c_str(), &info) != 0)
        return errno == ENOENT ? Result<void>() : systemError(errno);
    if (!S_ISREG(info.st_mode) || info.st_size == 0)
        return {};
    Result<InputFile> file = InputFile::open(fileName);
    if (!file)
        return Failure{file.error()};

    const Failure notAnArchive{"it is not a GXT archive"};
    std::string bytes(layout::headerSize, '\0');
    const Result<std::size_t> filled = readUpTo(*file, bytes.data(), bytes.size());
    if (!filled)
        return Failure{filled.error()};
    bytes.resize(*filled);
    if (bytes.starts_with(std::string_view(layout::tablesMagic, layout::magicSize)))
        return {};
    // A text file is told by its first 8 bytes; only a file whose header
    // holds is read whole and parsed.
    if (!readHeader(bytes))
        return notAnArchive;
    if (Result<void> rest = readRest(*file, bytes); !rest)
        return rest;
    if (!readArchive(bytes))
        return notAnArchive;
    return {};
}

Result<void> replaceFile(const std::string& fileName, std::string_view bytes)
{
    return replaceFile(fileName, [bytes](const ByteSink& sink) { return sink(bytes); });
}

Result<void> replaceFile(const std::string& fileName, const std::function<bool(const ByteSink&)>& produce)
{
    const Result<std::string> followed = followLinks(fileName);
    if (!followed)
        return Failure{followed.error()};
    const std::string& target = *followed;

    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return systemError(errno);
    if (exists) {
        if (Result<void> regular = refuseUnlessRegular(old); !regular)
            return regular;
    }
    const mode_t mode = exists ? old.st_mode & 07777 : 0666 & ~currentUmask();

    // The new archive goes to a temporary file in the same folder, so that
    // the final rename replaces the old file in one step and never crosses
    // file systems.
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    TemporaryFile temporary;
    if (Result<void> created = temporary.create(folder); !created)
        return created;

    const auto abandon = [&](Failure failure) -> Result<void> {
        temporary.remove();
        return failure;
    };
    const int fd = temporary.descriptor();
    if (!produce([fd](std::string_view piece) { return writeAll(fd, piece); }))
        return abandon(systemError(errno));
    // The owner is kept where the system allows it, else the file is ours.
    // chown comes first because it may clear set-id bits that chmod restores.
    if (exists && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return abandon(systemError(errno));
    if (Result<void> closed = temporary.closeWritten(); !closed)
        return abandon(Failure{closed.error()});
    if (::rename(temporary.name().c_str(), target.c_str()) != 0)
        return abandon(systemError(errno));

    // Makes the rename itself durable. The new file is in place by now, so a
    // folder that cannot be synced (some file systems refuse) is no failure.
    Descriptor folderHandle(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderHandle.get() >= 0)
        (void)::fsync(folderHandle.get());
    return {};
}

} // namespace gxt
