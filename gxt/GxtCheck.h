#pragma once

#include "archive/ArchiveStore.h"
#include "archive/Result.h"
#include "files/Files.h"

#include <memory>

namespace tavrendel {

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

} // namespace gxt

} // namespace tavrendel
