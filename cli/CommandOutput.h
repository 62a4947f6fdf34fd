#pragma once

#include "archive/Result.h"
#include "gxt/Gxt.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace cli {

// Makes a command's output, handing its bytes to the sink it is given in
// pieces; false when the sink stopped it.
using Produce = std::function<bool(const gxt::ByteSink&)>;

// Which regular files an output may replace: any, or (for an archive) only
// those that Save replaces, unless --force was given.
enum class Replaces { anyFile, archivesOnly };

// Writes a command's output to the place OUT names:
//   "-"                       standard output, the stream given;
//   a character device or a   written directly: renaming a file over it would
//   pipe (/dev/stdout, a      replace the device or the pipe with a file;
//   named pipe, /dev/null)
//   anything else             replaced as Save replaces an archive: a
//                             temporary file in the same folder, then a rename.
// The output is written as it is made, so no copy of all of it is held in
// memory. On failure the message is "Cannot save OUT: reason"; a file that
// `replaces` does not allow is left as it is ("it is not a GXT archive").
Result<void> writeOutput(const std::string& name, const Produce& produce, std::ostream& standardOutput,
                         Replaces replaces = Replaces::anyFile);
Result<void> writeOutput(const std::string& name, std::string_view bytes, std::ostream& standardOutput,
                         Replaces replaces = Replaces::anyFile);

} // namespace cli
