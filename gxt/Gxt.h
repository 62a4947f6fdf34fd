#pragma once

#include "archive/ArchiveStore.h"
#include "archive/Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Reading and writing GXT archives, on bytes in memory and on files. Nothing
// here touches a window or a live store: the reader returns a fresh store,
// which the caller takes only when the whole file was read. The byte layout
// is described in GxtLayout.h.
namespace gxt {

// Parses an archive held in memory. Table 1 is "MAIN"; the other tables, the
// keys and the texts are taken in the file's order. A key's offset is the
// text offset of the file, relative to its block's data start. Keys may
// share texts, but all texts together may come to at most 16 characters for
// each byte of the file, so that memory grows with the file's size only.
// Fails with what is wrong, ending " at byte N".
Result<std::unique_ptr<ArchiveStore>> readArchive(std::string_view bytes);

// Hands over a file's bytes in order, a piece at a time: up to `room` bytes
// into `into`, and returns how many, 0 at the end, or the reason it cannot.
using ByteSource = std::function<Result<std::size_t>(char* into, std::size_t room)>;

// Reads an archive as writers lay it out, from its bytes in order, holding
// only the part being read: each table's block after the one before, and
// each text inside its block's text data. Gives no archive (a null one) when
// the bytes are laid out otherwise or are no valid archive; readArchive
// reads those, to the archive or to the reason it refuses them, and reads
// an archive that this reads to the same archive. Fails with the source's
// reason when the source fails.
Result<std::unique_ptr<ArchiveStore>> readArchiveInOrder(const ByteSource& source);

// What Load makes of a file: the archive, or the reason there is none.
struct LoadedArchive {
    std::unique_ptr<ArchiveStore> archive;
    std::string error;
    bool cannotRead = false; // the file could not be opened or read: error is the system's reason
};

// Reads an archive file as Load does: in order, a piece at a time, so that
// the texts take the only memory that grows with the file; a file laid out
// otherwise is read whole, as readFile does, and through readArchive.
LoadedArchive loadArchive(const std::string& fileName);

// The first check of readArchive, on the file header alone (its first 8
// bytes; more are ignored): the number of key tables that it gives, or the
// reason readArchive refuses the file whatever follows the header.
Result<std::int32_t> readHeader(std::string_view bytes);

// Lays the archive out as a file, in memory. The store is left as it is:
// setTextOffsets gives the keys the offsets of the texts in that file.
std::string writeArchive(const ArchiveStore& archive);

// Sets each key's offset to the absolute position of its text in the file
// that the writer makes of the archive, as a save that went through does.
void setTextOffsets(ArchiveStore& archive);

// The length of the file that writeArchive makes of the archive. Its block
// and text offsets are 32-bit numbers, so a file longer than maxFileLength
// cannot be written correctly.
std::int64_t archiveLength(const ArchiveStore& archive);
constexpr std::int64_t maxFileLength = 0x7FFFFFFF;

// Receives bytes in order, a piece at a time; returns false to stop.
using ByteSink = std::function<bool(std::string_view piece)>;

// The same bytes handed to sink in pieces of a fixed size, so that no copy
// of the whole file is held in memory; the store, its offsets included, is
// left as it is. False when the sink stopped it.
bool writeArchive(const ArchiveStore& archive, const ByteSink& sink);

// A file opened for reading as Load opens it: read-only, never created, and
// only when it is a regular file (reading a device or a pipe might never
// end). Failures carry the reason the system gave.
class InputFile {
public:
    static Result<InputFile> open(const std::string& fileName);

    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&&) = delete;
    ~InputFile();

    // The file's size when it was opened: a hint, since it may still grow.
    std::size_t size() const { return size_; }
    // Up to room bytes into `into`: how many, 0 at the end of the file.
    Result<std::size_t> read(char* into, std::size_t room);

private:
    InputFile(int fd, std::size_t size) : fd_(fd), size_(size) {}
    int fd_;
    std::size_t size_;
};

// Reads a whole file, opened as InputFile opens it; never creates or changes
// it. Fails with the reason the system gave.
Result<std::string> readFile(const std::string& fileName);

// Replaces a file with bytes: writes a temporary file in the same folder,
// flushes it to disk and renames it over the old one, so that the old file
// stays whole when anything fails. The file keeps its permission bits; a
// name that is a symbolic link replaces the file the link points to. A new
// file gets the permissions that the umask leaves of 0666. Temporary files
// that killed saves left in the folder are removed (GxtTemporary.h).
Result<void> replaceFile(const std::string& fileName, std::string_view bytes);

// Whether an archive may replace the file: yes when there is none yet, or it
// is empty, begins with "TABL" (a broken archive may be overwritten) or is an
// archive that readArchive accepts (whose magic words are not compared, so a
// loaded file can always be saved back). Any other file, a text say, fails
// with "it is not a GXT archive", and one that cannot be read to tell with
// the system's reason. A name that stands for no regular file passes: the
// writer deals with devices, pipes and folders. Reads no more of the file
// than it must: the whole file only when its header neither begins with
// "TABL" nor is refused on its own.
//
// Call it just before replaceFile. Between the two another program could
// still put a different file there; the rename cannot be made conditional,
// so checking last, right before writing, keeps that window short.
Result<void> replaceableByArchive(const std::string& fileName);

// The same with the bytes made while they are written: produce hands them to
// the sink it is given and returns false when it stopped early, which fails
// the replacement with the sink's reason.
Result<void> replaceFile(const std::string& fileName, const std::function<bool(const ByteSink&)>& produce);

} // namespace gxt
