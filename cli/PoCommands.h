#pragma once

#include "cli/CliFiles.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tavrendel {

// The translator's round trip through gettext PO files:
//   gxt2po -P SOURCE OUT.pot                   the template: every text of SOURCE
//   gxt2po -t SOURCE TRANSLATED OUT.po         a PO started from an existing translation
//   po2gxt -t SOURCE IN.po OUT                 the translated archive
//
// The entries and their contexts are those of po/PoMatching.h.
namespace cli {

// What keeps the arguments from making one of the command's forms, for a
// usage error; nothing when they make one.
std::optional<std::string> gxt2poMisfit(const cli::Arguments& arguments);
std::optional<std::string> po2gxtMisfit(const cli::Arguments& arguments);

Result<cli::Status> runGxt2po(const cli::Arguments& arguments, std::ostream& out, std::ostream& err);
Result<cli::Status> runPo2gxt(const cli::Arguments& arguments, std::ostream& out, std::ostream& err);

} // namespace cli

} // namespace tavrendel
