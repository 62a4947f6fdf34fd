#include "gxt/GxtCheck.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtLayout.h"
#include "gxt/GxtSystem.h"

#include <cerrno>

#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

// Reading a file as Load reads it: whole, through a window, or only as far
// as it takes to tell whether Load would accept it.
namespace gxt {

Result<InputFile> InputFile::open(const std::string& fileName)
{
    // Read-only, never O_CREAT: a name that names no file is reported, not
    // made. O_NONBLOCK keeps the open of a pipe from waiting for a writer.
    posix::Descriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.isOpen())
        return systemError(errno);
    struct stat info;
    if (::fstat(file.get(), &info) != 0)
        return systemError(errno);
    if (Result<void> regular = refuseUnlessRegular(info); !regular)
        return Failure{regular.error()};
    return InputFile(std::move(file), info.st_size > 0 ? std::size_t(info.st_size) : 0, stampFrom(info));
}

Result<std::size_t> InputFile::read(char* into, std::size_t room)
{
    const ssize_t n = posix::readSome(fd_.get(), into, room);
    if (n < 0)
        return systemError(errno);
    return std::size_t(n);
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
        MemoryBudget().take(file.size());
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
    } catch (const std::bad_alloc& failure) {
        return Failure{outOfMemoryReason(failure)};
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
    } catch (const std::bad_alloc& failure) {
        return refused(LoadedFile::Refusal::cannotOpen, outOfMemoryReason(failure));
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

std::string brokenArchive(const std::string& reason)
{
    return "it is not a valid GXT archive: " + reason;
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
        return Failure{brokenArchive(occupant->reason)};
    return Failure{"it is not a GXT archive"};
}

Result<void> replaceableByText(const std::string& fileName)
{
    const Result<Occupant> occupant = occupantOf(fileName);
    if (!occupant)
        return Failure{occupant.error()};
    if (occupant->kind == Occupant::Kind::archive)
        return Failure{"it is a GXT archive, which a text replaces only with --force"};
    // What Save keeps, a text keeps too: a broken archive, or one past the
    // store's limits, may still hold what is worth having.
    if (occupant->kind == Occupant::Kind::refused && occupant->beginsWithTables)
        return Failure{brokenArchive(occupant->reason)};
    return {};
}

} // namespace gxt
