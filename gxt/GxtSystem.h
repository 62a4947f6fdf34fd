#pragma once

#include "archive/Result.h"
#include "gxt/GxtFiles.h"

#include <sys/stat.h>

// What the file side of gxt/ shares in speaking to the system. Failures
// carry the system's own reason (strerror), which the window shows after
// the file name.
namespace gxt {

Failure systemError(int errorNumber);
// "Cannot allocate memory": running out of memory is a failure like any other.
Failure outOfMemory();

// Only regular files are archives: reading a device or a pipe might never
// end, and renaming over one would replace it with a file.
Result<void> refuseUnlessRegular(const struct stat& info);

FileStamp stampFrom(const struct stat& info);

} // namespace gxt
