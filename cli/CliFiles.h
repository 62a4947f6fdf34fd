#pragma once

#include "archive/Result.h"
#include "cli/CommandOutput.h"
#include "gxt/GxtFiles.h"

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrendel {

// What the commands of the command-line tool share: the exit statuses, a
// command's arguments, and reading and writing its files with the messages
// that say why one could not be.
namespace cli {

// The exit statuses: 0 success, 1 an archive or a text with problems, 2 bad
// usage, a file that cannot be opened or written, or memory that runs out.
enum Status { success = 0, problems = 1, badUsage = 2 };

// The exit status of a command that failed, chosen by what failed: its
// input (problems), or the system or the request (badUsage). A failure
// never ends the program with success.
Status exitStatus(const Failure& failure);

// A command's operands and the options it was given, each option one that
// the command takes; an option with a value also has it among the values.
struct Arguments {
    std::vector<std::string> operands;
    std::vector<std::string> options;
    std::vector<std::pair<std::string, std::string>> values; // option, value

    bool has(std::string_view option) const;
    // The value of an option that takes one, the last one given.
    std::optional<std::string> value(std::string_view option) const;
};

// The program's version, as --version and the PO files it writes show it.
std::string_view version();

// A count and what it counts, in the plural unless it is 1: "1 key",
// "2 key tables".
std::string counted(std::size_t count, std::string_view what);

// The end of a command that ends by writing its output: success, or the
// write's failure.
Result<Status> statusOf(const Result<void>& written);

// What an archive that a command writes may replace: with --force any file,
// else only what Save replaces.
Replaces archiveReplaces(const Arguments& args);

// What a text that a command writes may replace: with --force any file,
// else any but an archive, whole or broken, that Save would keep.
Replaces textReplaces(const Arguments& args);

} // namespace cli

} // namespace tavrendel
