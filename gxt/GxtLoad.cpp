#include "gxt/GxtCheck.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtFormat.h"
#include "gxt/GxtLayout.h"

#include <new>
#include <utility>

// Reading a file as Load reads it: whole, through a window, or only as far
// as it takes to tell whether Load would accept it.
namespace gxt {

namespace {

using tavrendel::InputFile;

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
    const Result<std::size_t> headerRead = file.readFull(bytes.data(), bytes.size());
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
        Result<std::unique_ptr<ArchiveStore>> read = readArchiveFile(file);
        if (!read && read.failure().kind == Failure::Kind::system)
            return refused(Refusal::cannotOpen, read.error());
        if (!read)
            return notAnArchive(read.error());
        bytes.clear();
        loaded.archive = std::move(*read);
        return loaded;
    }
    if (Result<void> read = file.readRest(bytes, std::size_t(maxFileLength)); !read)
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
        return refused(LoadedFile::Refusal::cannotOpen, tavrendel::outOfMemoryReason(failure));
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
    const Result<std::optional<tavrendel::FileStatus>> status = tavrendel::statusOf(fileName);
    if (!status)
        return status.failure();
    if (!*status || (*status)->kind != tavrendel::FileKind::regular || (*status)->stamp.size == 0)
        return Occupant{};
    Result<InputFile> file = InputFile::open(fileName);
    if (!file)
        return file.failure();

    char header[layout::headerSize];
    const Result<std::size_t> headerRead = file->readFull(header, sizeof header);
    if (!headerRead)
        return headerRead.failure();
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
        const Result<void> checked = checkArchiveFile(*file);
        if (!checked && checked.failure().kind == Failure::Kind::system)
            return checked.failure();
        if (!checked)
            occupant.reason = checked.error();
        else
            occupant.kind = Kind::archive;
        return occupant;
    } catch (const std::bad_alloc& failure) {
        return Failure{tavrendel::outOfMemoryReason(failure), 0, 0, Failure::Kind::system};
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
