#pragma once

#include "files/Files.h"

#include <cstddef>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

// What the POSIX implementation of files/ shares in speaking to the system.
// Failures carry the system's own reason (strerror).
namespace tavrendel {

// The descriptor that a handle owns.
inline int descriptorOf(const FileHandle& handle)
{
    return int(handle.native());
}

Failure systemError(int errorNumber);

// Only regular files are read and replaced: reading a device or a pipe might
// never end, and renaming over one would replace it with a file.
Result<void> refuseUnlessRegular(const struct stat& info);

FileStamp stampFrom(const struct stat& info);

// Writes all of bytes, going on after a short write or an interrupted one.
// False, with errno set, when a write fails (EIO when it writes nothing).
bool writeAll(int fd, std::string_view bytes);

// One read of up to room bytes, made again when a signal interrupts it: the
// count read, 0 at the end of the file, -1 with errno set on an error.
ssize_t readSome(int fd, char* into, std::size_t room);

} // namespace tavrendel
