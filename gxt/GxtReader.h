#pragma once

#include "archive/ArchiveStore.h"
#include "archive/Result.h"
#include "files/Files.h"

#include <memory>
#include <string_view>

namespace tavrendel {

// The reader on an open file, read through a window of a fixed size
// (GxtBytes.h), for Load and for Save's look at the file it would replace.
// The reader on bytes in memory, readArchive, is declared with the rest of
// the format in GxtFormat.h; both are the one walk of GxtReader.cpp.
namespace gxt {

// Whether readArchive would accept the archive in an open file, found by the
// same walk of its blocks, without building the archive: the file is read
// through a window of a fixed size, and the texts are measured, not copied.
// So a save can afford to look at the whole file it would replace. Fails
// with readArchive's reason, or, when a read failed, with the system's
// reason (Failure::Kind::system).
Result<void> checkArchiveFile(tavrendel::InputFile& file);

// The same walk building the archive, as readArchive builds it from the
// file's bytes in memory, its texts decoded from the window into the store.
Result<std::unique_ptr<ArchiveStore>> readArchiveFile(tavrendel::InputFile& file);

// What the walk hands on as it reads, for a reader that needs each text only
// once and keeps none (the export): the tables in slot order, each before
// its keys, and each key with its text. Table 1 is "MAIN" whatever the file
// says. The text's bytes stay where they are only until the next call.
// Either returns false to stop the walk.
class ArchiveVisitor {
public:
    virtual ~ArchiveVisitor() = default;
    virtual bool table(const NameField& name) = 0;
    virtual bool key(const NameField& name, std::string_view text) = 0;
};

// The same walk, making every check of readArchiveFile in the same order,
// handing each table and key to the visitor as soon as the checks of its
// table have passed, and building no store: a text is decoded into memory
// that is used again for the next. True when the whole file was read, false
// when the visitor stopped the walk; fails as readArchiveFile fails, perhaps
// after the visitor was given the tables before the check that failed.
Result<bool> visitArchiveFile(tavrendel::InputFile& file, ArchiveVisitor& visitor);

} // namespace gxt

} // namespace tavrendel
