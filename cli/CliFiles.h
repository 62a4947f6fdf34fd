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

enum Status { success = 0, problems = 1, badUsage = 2 };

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

// How a command names its input or output file in messages: "<stdin>" for
// "-" read from standard input, as compilers name it, else the name given.
std::string shownName(const std::string& fileName);

// Why a command's input cannot be read: "Cannot open NAME: reason", or
// "Cannot read standard input: reason" for "-", with badUsage.
Failure cannotRead(const std::string& fileName, const std::string& reason);

// Reads standard input as it comes: up to `room` bytes into `into`, and
// returns how many, 0 at its end; fails with cannotRead. A pipe hands over
// what its writer has written so far.
Result<std::size_t> readStandardInput(char* into, std::size_t room);

// The end of a command that ends by writing its output: success, or the
// write's failure.
Result<Status> statusOf(const Result<void>& written);

// What an archive that a command writes may replace: with --force any file,
// else only what Save replaces.
Replaces archiveReplaces(const Arguments& args);

// What a text that a command writes may replace: with --force any file,
// else any but an archive, whole or broken, that Save would keep.
Replaces textReplaces(const Arguments& args);

// Reads an archive file as the editor's Load does, with the file's bytes
// when keepBytes is set. Fails with Load's message, and badUsage for a file
// that cannot be opened or problems for one that is no archive.
Result<gxt::LoadedFile> loadArchive(const std::string& fileName, bool keepBytes = false);

} // namespace cli

} // namespace tavrendel
