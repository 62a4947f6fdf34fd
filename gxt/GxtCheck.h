#pragma once

#include "archive/ArchiveStore.h"
#include "archive/Result.h"

#include <cstdint>
#include <memory>

namespace gxt {

// Whether readArchive would accept the archive in an open regular file of
// the given size, found by the same walk of its blocks, without building
// the archive: the file is read through a window of a fixed size, and the
// texts are measured, not copied. So a save can afford to look at the whole
// file it would replace. Fails with readArchive's reason; readError is the
// system's error number when a read failed (the reason then only says
// where the reading stopped), else 0.
Result<void> checkArchiveFile(int fd, std::int64_t size, int& readError);

// The same walk building the archive, as readArchive builds it from the
// file's bytes in memory, its texts decoded from the window into the store.
Result<std::unique_ptr<ArchiveStore>> readArchiveFile(int fd, std::int64_t size, int& readError);

} // namespace gxt
