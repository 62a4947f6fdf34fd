#pragma once

#include <functional>
#include <string_view>

namespace tavrendel {

// Receives bytes in order, a piece at a time; returns false to stop. The
// writer of a format hands its bytes to one, and replaceFile gives it one
// that writes them to the new file.
using ByteSink = std::function<bool(std::string_view piece)>;

} // namespace tavrendel
