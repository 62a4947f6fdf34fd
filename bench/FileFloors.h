#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tavrendel {

// The least work that reading or writing a file's bytes needs, for the
// floors of the figures that read or write files.
namespace bench {

// One read of the whole file into a buffer of its size, not filled before;
// null when the file cannot be read whole.
std::unique_ptr<char[]> readOnce(const std::string& file);

// The bytes, already in memory, written once to a new file in the file's
// folder, flushed, renamed over the file, and the folder flushed: what a
// replacement of a file needs at least. False when any step failed.
bool replaceOnce(const std::string& file, std::string_view bytes);

} // namespace bench

} // namespace tavrendel
