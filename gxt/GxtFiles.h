#pragma once

#include "archive/ArchiveStore.h"
#include "archive/Descriptor.h"
#include "archive/Result.h"
#include "gxt/GxtFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Archives on files: reading a file as Load does, and replacing one with
// the writer's bytes as Save does. The format itself is in GxtFormat.h.
namespace gxt {

// One state of a file: the file itself (device and inode), its size, and
// its modification and status change times in nanoseconds. Every write to a
// file moves its status change time, which no program can set, so a name
// whose stamp is the same at two moments held the same bytes at both, as
// far as the file system's clock can tell: a write that keeps the size,
// within the same tick of that clock (a few milliseconds), goes unseen.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file that a name stands for (through its links), or
// nothing when there is none or it cannot be looked at.
std::optional<FileStamp> stampOf(const std::string& fileName);

// A file opened for reading as Load opens it: read-only, never created, and
// only when it is a regular file (reading a device or a pipe might never
// end). Failures carry the reason the system gave.
class InputFile {
public:
    static Result<InputFile> open(const std::string& fileName);

    // The file's size when it was opened: a hint, since it may still grow.
    std::size_t size() const { return size_; }
    // Up to room bytes into `into`: how many, 0 at the end of the file.
    Result<std::size_t> read(char* into, std::size_t room);
    // For reads at given places (pread), which leave the position alone.
    int descriptor() const { return fd_.get(); }
    // The file's state when it was opened, before anything was read.
    const FileStamp& stamp() const { return stamp_; }

private:
    InputFile(posix::Descriptor fd, std::size_t size, const FileStamp& stamp)
        : fd_(std::move(fd))
        , size_(size)
        , stamp_(stamp)
    {
    }
    posix::Descriptor fd_;
    std::size_t size_;
    FileStamp stamp_;
};

// Reads a whole file, opened as InputFile opens it; never creates or changes
// it. Fails with the reason the system gave, "Cannot allocate memory" among
// them.
Result<std::string> readFile(const std::string& fileName);

// What Load makes of a file.
struct LoadedFile {
    enum class Refusal { none, cannotOpen, notAnArchive };
    std::unique_ptr<ArchiveStore> archive; // when Load accepts the file
    std::string bytes;                     // the file's bytes, with the archive
    FileStamp stamp;                       // the file's state when it was opened
    Refusal refusal = Refusal::none;
    // Whether the file begins with "TABL", as an archive does, as far as it
    // goes (when refused as no archive).
    bool beginsWithTables = false;
    // Why it was refused: the system's reason for a file that cannot be
    // opened or read, or what makes the file no archive.
    std::string reason;

    // The message of a refusal, naming the file as the user gave it:
    // "Cannot open NAME: reason" or "NAME is not a valid GXT archive: reason",
    // with "it does not begin with TABL; " before the reason when it does not.
    std::string refusalMessage(const std::string& shownName) const;
};

// Reads an archive file as Load does: opened as InputFile opens it, refused
// by its size alone, unread, when it is longer than any archive can be
// (maxFileLength), else read by the reader of readArchive through a window
// of a fixed size, front to back as the blocks come, so that the texts are
// decoded straight into the store and the file is never held whole in
// memory (the file's bytes stay empty). With keepBytes the file is read
// whole instead, and its bytes come with the archive. Running out of memory
// is a refusal like any other (cannotOpen, "Cannot allocate memory"), never
// an end of the program.
LoadedFile loadFile(const std::string& fileName, bool keepBytes = false);

// Replaces a file with bytes: writes a temporary file in the same folder,
// flushes it to disk and renames it over the old one, so that the old file
// stays whole when anything fails. The file keeps its permission bits, and
// its owner and group where the system allows it; a name that is a symbolic
// link replaces the file the link points to. A new file gets the
// permissions that the umask leaves of 0666. An existing file that the user
// may not write is refused with the system's reason ("Permission denied"),
// as cp refuses it, although the folder would allow the rename. A name that
// stands for an open descriptor (descriptorNamed) is refused: it names no
// file of its own. Temporary files that killed saves left in the folder are
// removed (GxtTemporary.h).
Result<void> replaceFile(const std::string& fileName, std::string_view bytes);

// Whether an archive may replace the file: yes when there is none yet, it is
// empty, or Load accepts it (its magic words are not compared, so a loaded
// file can always be saved back). A file that begins with "TABL" but that
// Load refuses is a broken archive whose rest may still be worth having: it
// fails with "it is not a valid GXT archive: " and Load's reason. Any other
// file, a text say, fails with "it is not a GXT archive", and one that
// cannot be read to tell with the system's reason. A name that stands for
// no regular file passes: the writer deals with devices, pipes and folders.
// Reads no more of the file than it must: the whole file only when its
// header holds and its size is that of a possible archive.
//
// Call it just before replaceFile. Between the two another program could
// still put a different file there; the rename cannot be made conditional,
// so checking last, right before writing, keeps that window short.
Result<void> replaceableByArchive(const std::string& fileName);

// Whether a text may replace the file, read as little as
// replaceableByArchive reads it: a text must not replace by mistake a file
// that Save would keep. Fails with "it is a GXT archive, which a text
// replaces only with --force" for a file that Load accepts, and as
// replaceableByArchive fails for a file that begins with "TABL" but that
// Load refuses (a broken archive, or one past the store's limits); any
// other file passes. Fails with the system's reason when the file cannot be
// read to tell.
Result<void> replaceableByText(const std::string& fileName);

// The same with the bytes made while they are written: produce hands them to
// the sink it is given and returns false when it stopped early, which fails
// the replacement with the sink's reason. When `written` is given, it is set
// to the stamp of the new file once it has taken the name.
Result<void> replaceFile(const std::string& fileName, const std::function<bool(const ByteSink&)>& produce,
                         FileStamp* written = nullptr);

} // namespace gxt
