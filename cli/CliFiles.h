#pragma once

#include "archive/ArchiveStore.h"
#include "cli/CommandOutput.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Reads a whole file, or standard input for "-"; on failure says why on err.
bool readInput(const std::string& fileName, std::string& bytes, std::ostream& err);

// Writes a command's output where OUT names it (CommandOutput.h), standard
// output being `out`; on failure says why on err. Returns the exit status.
int writeCommandOutput(const std::string& name, std::string_view bytes, std::ostream& out, std::ostream& err,
                       Replaces replaces = Replaces::anyFile);
int writeCommandOutput(const std::string& name, const Produce& produce, std::ostream& out, std::ostream& err,
                       Replaces replaces = Replaces::anyFile);

// What an archive that a command writes may replace: with --force any file,
// else only what Save replaces.
Replaces archiveReplaces(const Arguments& args);

// What a text that a command writes may replace: with --force any file,
// else any but an archive that Load accepts.
Replaces textReplaces(const Arguments& args);

// Reads an archive file as the editor's Load does. On failure `status` says
// whether the file could not be opened or could not be read as an archive.
std::unique_ptr<ArchiveStore> loadArchive(const std::string& fileName, std::ostream& err, int& status);
// The same from the file read whole, whose bytes are kept in `bytes`.
std::unique_ptr<ArchiveStore> loadArchive(const std::string& fileName, std::string& bytes, std::ostream& err,
                                          int& status);

} // namespace cli
