#pragma once

#include "archive/Result.h"
#include "gxt/GxtFormat.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace tavrendel {

namespace cli {

// Makes a command's output, handing its bytes to the sink it is given in
// pieces; false when the sink stopped it.
using Produce = std::function<bool(const gxt::ByteSink&)>;

// Which regular files an output may replace: any (--force); for an archive,
// only those that Save replaces; for a text, any but those that Save would
// keep (an archive that Load accepts, or a file that begins with "TABL"),
// which a text must not replace by mistake.
enum class Replaces { anyFile, archivesOnly, allButArchives };

// Writes a command's output to the place OUT names:
//   "-", or a name of an     standard output, the stream given, for the
//   open descriptor (/dev/   descriptor 1; any other descriptor is written
//   stdout, /dev/fd/N,       through as it is, where the shell or the caller
//   /proc/self/fd/N)         opened it (perhaps to append to a file);
//   a character device or a  written directly: renaming a file over it would
//   pipe (/dev/null, a       replace the device or the pipe with a file;
//   named pipe)
//   anything else            replaced as Save replaces an archive: a
//                            temporary file in the same folder, then a rename.
// The output is written as it is made, so no copy of all of it is held in
// memory. On failure the message is "Cannot save OUT: reason" (or "Cannot
// write to standard output: reason"), with the status of bad usage; a file
// that `replaces` does not allow is left as it is.
Result<void> writeOutput(const std::string& name, const Produce& produce, std::ostream& standardOutput,
                         Replaces replaces = Replaces::anyFile);
Result<void> writeOutput(const std::string& name, std::string_view bytes, std::ostream& standardOutput,
                         Replaces replaces = Replaces::anyFile);

// Ends a command of the program: what is left of standard output is
// written out, and output that could not be written fails the command with
// status 2 and one line on err, as GNU programs do, unless the command has
// already failed with status 2 and said why. Returns the status to exit
// with.
int finishStandardOutput(int status, std::ostream& out, std::ostream& err);

} // namespace cli

} // namespace tavrendel
