#pragma once

#include "cli/CliFiles.h"

#include <ostream>

namespace tavrendel {

// The commands that read or write an archive as a whole: export writes its
// text form, import builds it from that text, check loads it and warns about
// what the editor would not make. Each returns the exit status of a run
// that went through, or the failure to report; `err` takes its warnings.
namespace cli {

Result<Status> runExport(const Arguments& args, std::ostream& out, std::ostream& err);
Result<Status> runImport(const Arguments& args, std::ostream& out, std::ostream& err);
Result<Status> runCheck(const Arguments& args, std::ostream& out, std::ostream& err);

} // namespace cli

} // namespace tavrendel
