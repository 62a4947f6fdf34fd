#pragma once

#include "archive/Result.h"

#include <optional>
#include <string>

// What a file name stands for, looked at before a file is replaced or
// written: the file at the end of its symbolic links, or a descriptor that
// the process already has open.
namespace tavrendel {

// The file that a name stands for, following symbolic links to their end,
// so that a save through a link replaces the file it points to and the link
// stays. A name with nothing behind it (yet) stands for itself. A link to
// an open descriptor (/proc/self/fd/N) is not followed: what it leads to is
// the descriptor's file, which is no name to replace.
Result<std::string> followLinks(const std::string& fileName);

// The descriptor N when the name, through its links, is one of the process's
// own descriptor entries: /dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N and the same under the process's number. Such a name
// stands for a file that is already open, perhaps one that the shell opened
// to append to, or a pipe; renaming a new file over what it leads to would
// replace that file instead of writing to it.
std::optional<int> descriptorNamed(const std::string& fileName);

} // namespace tavrendel
