#pragma once

#include "archive/Result.h"

#include <string>
#include <vector>

namespace tavrendel {

namespace cli {

// Takes every `--code-page PAGE` and `--code-page=PAGE` out of the
// arguments (up to a `--` that ends the options; the last one counts) and
// chooses the page of the run: that one, or TAVRENDEL_CODE_PAGE's, or
// windows-1252. Fails with the message to print, as for bad usage, when
// --code-page has no PAGE or the page cannot be used.
Result<void> chooseCodePage(std::vector<std::string>& args);

} // namespace cli

} // namespace tavrendel
