#pragma once

#include "archive/ArchiveStore.h"
#include "archive/Result.h"
#include "files/Files.h"

#include <memory>
#include <string>

namespace tavrendel {

// Archives on files: reading a file as Load does, and what Save may
// replace. The format itself is in GxtFormat.h, and the files (opening,
// reading, replacing one whole) in files/Files.h.
namespace gxt {

// What Load makes of a file.
struct LoadedFile {
    enum class Refusal { none, cannotOpen, notAnArchive };
    std::unique_ptr<ArchiveStore> archive; // when Load accepts the file
    std::string bytes;                     // the file's bytes, with the archive
    tavrendel::FileStamp stamp;            // the file's state when it was opened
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

} // namespace gxt

} // namespace tavrendel
