#pragma once

#include "archive/Result.h"

#include <ostream>
#include <string>
#include <string_view>

namespace cli {

// Writes a command's output to the place OUT names:
//   "-"                       standard output, the stream given;
//   a character device or a   written directly: renaming a file over it would
//   pipe (/dev/stdout, a      replace the device or the pipe with a file;
//   named pipe, /dev/null)
//   anything else             replaced as Save replaces an archive: a
//                             temporary file in the same folder, then a rename.
// On failure the message is "Cannot save OUT: reason".
Result<void> writeOutput(const std::string& name, std::string_view bytes, std::ostream& standardOutput);

} // namespace cli
