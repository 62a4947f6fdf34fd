#pragma once

#include "files/Files.h"
#include "files/windows/Utf16.h"

#include <string>
#include <string_view>

#include <windows.h>

// What the Windows implementation of files/ shares in speaking to the
// system: names in UTF-16 at its calls (Utf16.h), handles, and failures with the
// system's own reason (FormatMessage).
namespace tavrendel {

inline HANDLE handleOf(const FileHandle& handle)
{
    return reinterpret_cast<HANDLE>(handle.native());
}
inline FileHandle owning(HANDLE handle)
{
    return FileHandle(reinterpret_cast<FileHandle::Native>(handle));
}

// The system's reason for the error, as one line without its full stop.
Failure systemError(DWORD error);

// The reasons of the C library for what Windows has no message of its own:
// "Is a directory", "Not a regular file".
Failure isADirectory();
Failure notARegularFile();

// The state of an open file: its kind and stamp.
Result<FileStatus> statusOfHandle(HANDLE handle);
// Only regular files are read and replaced.
Result<void> refuseUnlessRegular(const FileStatus& status);

// Writes all of bytes; the system's error when a write fails.
Result<void> writeAll(HANDLE handle, std::string_view bytes);

} // namespace tavrendel
