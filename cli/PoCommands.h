#pragma once

#include "cli/CliFiles.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tavrendel {

class ArchiveStore;

// The translator's round trip through gettext PO files:
//   gxt2po -P SOURCE OUT.pot                   the template: every text of SOURCE
//   gxt2po -t SOURCE TRANSLATED OUT.po         a PO started from an existing translation
//   po2gxt -t SOURCE IN.po OUT                 the translated archive
//
// One entry per key whose source text is not empty, in archive order. Its
// msgctxt is TABLE/KEY, each name as the text form writes it (plain, or # and
// 16 hex digits). When an archive has two tables, or a table two keys, of
// the same name, the second gets "~2" after its name, the third "~3", and so
// on, counted in archive order: MAIN/HI, MAIN/HI~2. A name never holds "~",
// so these contexts are distinct and the same archive always gives the same.
namespace cli {

struct KeyContext {
    int table;
    int key;
    std::string context;
};

// The contexts of all keys of an archive, in archive order.
std::vector<KeyContext> keyContexts(const ArchiveStore& archive);

// What keeps the arguments from making one of the command's forms, for a
// usage error; nothing when they make one.
std::optional<std::string> gxt2poMisfit(const cli::Arguments& arguments);
std::optional<std::string> po2gxtMisfit(const cli::Arguments& arguments);

Result<cli::Status> runGxt2po(const cli::Arguments& arguments, std::ostream& out, std::ostream& err);
Result<cli::Status> runPo2gxt(const cli::Arguments& arguments, std::ostream& out, std::ostream& err);

} // namespace cli

} // namespace tavrendel
