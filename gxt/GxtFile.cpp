#include "gxt/Gxt.h"
#include "gxt/GxtCheck.h"
#include "gxt/GxtLayout.h"
#include "gxt/GxtNames.h"
#include "gxt/GxtTemporary.h"

#include <cerrno>
#include <cstring>

#include <new>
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

FileStamp stampFrom(const struct stat& info)
{
    const auto nanoseconds = [](const timespec& time) {
        return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::int64_t(info.st_size),
            nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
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
    return InputFile(file.release(), info.st_size > 0 ? std::size_t(info.st_size) : 0, stampFrom(info));
}

std::optional<FileStamp> stampOf(const std::string& fileName)
{
    struct stat info;
    if (::stat(fileName.c_str(), &info) != 0)
        return std::nullopt;
    return stampFrom(info);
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

// Appends the rest of the file to `bytes`, or as much of it as takes
// `bytes` past `limit`. The file's size is taken as a hint, so that a file
// read whole takes one read into memory of its size; reading goes on to the
// end of the file, in case it grew meanwhile.
Result<void> readToEnd(InputFile& file, std::string& bytes, std::size_t limit = std::string::npos)
{
    const std::size_t start = bytes.size();
    if (file.size() > start) {
        bytes.resize(file.size());
        const Result<std::size_t> filled = readUpTo(file, bytes.data() + start, bytes.size() - start);
        if (!filled)
            return Failure{filled.error()};
        if (start + *filled < bytes.size()) {
            bytes.resize(start + *filled);
            return {};
        }
    }
    while (bytes.size() <= limit) {
        char more[64 * 1024];
        const Result<std::size_t> n = file.read(more, sizeof more);
        if (!n)
            return Failure{n.error()};
        if (*n == 0)
            break;
        bytes.append(more, *n);
    }
    return {};
}

Failure outOfMemory()
{
    return systemError(ENOMEM);
}

std::string tooLongForAnArchive(std::size_t size)
{
    return "the file is " + std::to_string(size) + " bytes long, longer than an archive can be ("
           + std::to_string(maxFileLength) + " bytes)";
}

LoadedFile refused(LoadedFile::Refusal refusal, std::string reason)
{
    LoadedFile loaded;
    loaded.refusal = refusal;
    loaded.reason = std::move(reason);
    return loaded;
}

// Load's steps on an open file. The header comes first and alone, and the
// size next: a file that is no archive, or longer than any archive can be,
// is refused before memory is taken for it.
LoadedFile loadOpened(InputFile& file, bool keepBytes)
{
    using Refusal = LoadedFile::Refusal;
    LoadedFile loaded;
    loaded.stamp = file.stamp();
    std::string& bytes = loaded.bytes;
    bytes.resize(layout::headerSize);
    const Result<std::size_t> headerRead = readUpTo(file, bytes.data(), bytes.size());
    if (!headerRead)
        return refused(Refusal::cannotOpen, headerRead.error());
    bytes.resize(*headerRead);
    // As far as the file goes: an empty file or a cut one is no plain text.
    const std::string_view magic(layout::tablesMagic, layout::magicSize);
    const bool beginsWithTables = magic.starts_with(std::string_view(bytes).substr(0, magic.size()));
    const auto notAnArchive = [beginsWithTables](std::string reason) {
        LoadedFile refusal = refused(Refusal::notAnArchive, std::move(reason));
        refusal.beginsWithTables = beginsWithTables;
        return refusal;
    };
    if (const Result<std::int32_t> tables = readHeader(bytes); !tables)
        return notAnArchive(tables.error());
    if (file.size() > std::size_t(maxFileLength))
        return notAnArchive(tooLongForAnArchive(file.size()));
    if (!keepBytes) {
        // Through a window, front to back: the texts go straight into the
        // store, and the file's pages are never touched in memory of ours.
        int readError = 0;
        Result<std::unique_ptr<ArchiveStore>> read =
            readArchiveFile(file.descriptor(), std::int64_t(file.size()), readError);
        if (readError != 0)
            return refused(Refusal::cannotOpen, systemError(readError).message);
        if (!read)
            return notAnArchive(read.error());
        bytes.clear();
        loaded.archive = std::move(*read);
        return loaded;
    }
    if (Result<void> read = readToEnd(file, bytes, std::size_t(maxFileLength)); !read)
        return refused(Refusal::cannotOpen, read.error());
    if (bytes.size() > std::size_t(maxFileLength))
        return notAnArchive(tooLongForAnArchive(bytes.size()));

    Result<std::unique_ptr<ArchiveStore>> read = readArchive(bytes);
    if (!read)
        return notAnArchive(read.error());
    loaded.archive = std::move(*read);
    return loaded;
}

} // namespace

Result<std::string> readFile(const std::string& fileName)
{
    try {
        Result<InputFile> file = InputFile::open(fileName);
        if (!file)
            return Failure{file.error()};
        std::string bytes;
        if (Result<void> read = readToEnd(*file, bytes); !read)
            return Failure{read.error()};
        return bytes;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

std::string LoadedFile::refusalMessage(const std::string& shownName) const
{
    if (refusal == Refusal::cannotOpen)
        return "Cannot open " + shownName + ": " + reason;
    // A file that plainly is no archive, a text say, is told in words a user
    // understands before the technical reason.
    return shownName + " is not a valid GXT archive: " + (beginsWithTables ? "" : "it does not begin with TABL; ")
           + reason;
}

LoadedFile loadFile(const std::string& fileName, bool keepBytes)
{
    try {
        Result<InputFile> file = InputFile::open(fileName);
        if (!file)
            return refused(LoadedFile::Refusal::cannotOpen, file.error());
        return loadOpened(*file, keepBytes);
    } catch (const std::bad_alloc&) {
        return refused(LoadedFile::Refusal::cannotOpen, outOfMemory().message);
    }
}

namespace {

// What a save would find at the name it replaces.
struct Occupant {
    enum class Kind { nothing, archive, refused } kind = Kind::nothing;
    bool beginsWithTables = false; // "TABL", as an archive begins
    std::string reason;            // why Load refuses it
};

// Nothing that matters is there when no file is, an empty one, or no
// regular file, which the writer deals with. Else Load's judgement of the
// file, found as Load finds it but without reading the file into memory:
// the header first, then the size, then the walk of checkArchiveFile.
Result<Occupant> occupantOf(const std::string& fileName)
{
    using Kind = Occupant::Kind;
    // Only a regular file that holds something is read: a pipe is never
    // waited on, nor read.
    struct stat info;
    if (::stat(fileName.c_str(), &info) != 0)
        return errno == ENOENT ? Result<Occupant>(Occupant{}) : systemError(errno);
    if (!S_ISREG(info.st_mode) || info.st_size == 0)
        return Occupant{};
    Result<InputFile> file = InputFile::open(fileName);
    if (!file)
        return Failure{file.error()};

    char header[layout::headerSize];
    const Result<std::size_t> headerRead = readUpTo(*file, header, sizeof header);
    if (!headerRead)
        return Failure{headerRead.error()};
    const std::string_view headerBytes(header, *headerRead);
    Occupant occupant{
        Kind::refused, headerBytes.starts_with(std::string_view(layout::tablesMagic, layout::magicSize)), {}};
    if (const Result<std::int32_t> tables = readHeader(headerBytes); !tables) {
        occupant.reason = tables.error();
        return occupant;
    }
    if (file->size() > std::size_t(maxFileLength)) {
        occupant.reason = tooLongForAnArchive(file->size());
        return occupant;
    }
    try {
        int readError = 0;
        const Result<void> checked = checkArchiveFile(file->descriptor(), std::int64_t(file->size()), readError);
        if (readError != 0)
            return systemError(readError);
        if (!checked)
            occupant.reason = checked.error();
        else
            occupant.kind = Kind::archive;
        return occupant;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

} // namespace

Result<void> replaceableByArchive(const std::string& fileName)
{
    const Result<Occupant> occupant = occupantOf(fileName);
    if (!occupant)
        return Failure{occupant.error()};
    if (occupant->kind != Occupant::Kind::refused)
        return {};
    if (occupant->beginsWithTables)
        return Failure{"it is not a valid GXT archive: " + occupant->reason};
    return Failure{"it is not a GXT archive"};
}

Result<bool> holdsArchive(const std::string& fileName)
{
    const Result<Occupant> occupant = occupantOf(fileName);
    if (!occupant)
        return Failure{occupant.error()};
    return occupant->kind == Occupant::Kind::archive;
}

Result<void> replaceFile(const std::string& fileName, std::string_view bytes)
{
    return replaceFile(fileName, [bytes](const ByteSink& sink) { return sink(bytes); });
}

namespace {

// An existing file is written only by a user who may write it, whatever
// the folder allows: renaming over it would otherwise replace a file that
// is read-only or someone else's. The effective IDs decide, as for open.
Result<void> refuseUnlessWritable(const std::string& target)
{
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return systemError(errno);
    return {};
}

// Gives the new file the old one's owner and group where the system
// allows it, else at least the group (a member of it may give a file to
// it), else the file stays the saving user's. chown comes before chmod,
// since it may clear set-id bits that chmod restores.
void keepOwner(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), old.st_gid);
}

} // namespace

Result<void> replaceFile(const std::string& fileName, const std::function<bool(const ByteSink&)>& produce,
                         FileStamp* written)
{
    if (descriptorNamed(fileName))
        return Failure{"it names a descriptor that the program has open, not a file"};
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
        if (Result<void> writable = refuseUnlessWritable(target); !writable)
            return writable;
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
    try {
        if (!produce([fd](std::string_view piece) { return writeAll(fd, piece); }))
            return abandon(systemError(errno));
    } catch (const std::bad_alloc&) {
        return abandon(outOfMemory());
    }
    if (exists)
        keepOwner(fd, old);
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return abandon(systemError(errno));
    if (Result<void> closed = temporary.closeWritten(); !closed)
        return abandon(Failure{closed.error()});
    if (::rename(temporary.name().c_str(), target.c_str()) != 0)
        return abandon(systemError(errno));
    if (written)
        *written = stampFrom(temporary.status());

    // Makes the rename itself durable. The new file is in place by now, so a
    // folder that cannot be synced (some file systems refuse) is no failure.
    Descriptor folderHandle(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderHandle.get() >= 0)
        (void)::fsync(folderHandle.get());
    return {};
}

} // namespace gxt
