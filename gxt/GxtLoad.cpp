#include "gxt/GxtCheck.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtFormat.h"
#include "gxt/GxtLayout.h"

#include <new>
#include <utility>

namespace tavrendel {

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

// Load's first look at an open file, which a save's look at the file it
// would replace shares: the header first and alone, then the size, so that
// a file that is no archive, or longer than any archive can be, is refused
// before memory is taken for it. Fails only when the file cannot be read.
struct Probe {
    std::string header;            // the file's first bytes, as far as it goes
    bool beginsWithTables = false; // "TABL" as far as the file goes: an empty or cut file is no plain text
    std::string refusal;           // why Load refuses the file; empty when it may go on
};

Result<Probe> probe(InputFile& file)
{
    Probe probe;
    probe.header.resize(layout::headerSize);
    const Result<std::size_t> headerRead = file.readFull(probe.header.data(), probe.header.size());
    if (!headerRead)
        return headerRead.failure();
    probe.header.resize(*headerRead);
    const std::string_view magic(layout::tablesMagic, layout::magicSize);
    probe.beginsWithTables = magic.starts_with(std::string_view(probe.header).substr(0, magic.size()));
    if (const Result<std::int32_t> tables = readHeader(probe.header); !tables)
        probe.refusal = tables.error();
    else if (file.size() > std::size_t(maxFileLength))
        probe.refusal = tooLongForAnArchive(file.size());
    return probe;
}

// Load's steps on an open file, from its probe on.
LoadedFile loadOpened(InputFile& file, bool keepBytes)
{
    using Refusal = LoadedFile::Refusal;
    Result<Probe> probed = probe(file);
    if (!probed)
        return refused(Refusal::cannotOpen, probed.error());
    LoadedFile loaded;
    loaded.stamp = file.stamp();
    std::string& bytes = loaded.bytes;
    bytes = std::move(probed->header);
    const auto notAnArchive = [beginsWithTables = probed->beginsWithTables](std::string reason) {
        LoadedFile refusal = refused(Refusal::notAnArchive, std::move(reason));
        refusal.beginsWithTables = beginsWithTables;
        return refusal;
    };
    if (!probed->refusal.empty())
        return notAnArchive(std::move(probed->refusal));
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

    const Result<Probe> probed = probe(*file);
    if (!probed)
        return probed.failure();
    Occupant occupant{Kind::refused, probed->beginsWithTables, probed->refusal};
    if (!occupant.reason.empty())
        return occupant;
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
        return Failure::ofSystem(tavrendel::outOfMemoryReason(failure));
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

} // namespace tavrendel
