#include "cli/CliCommands.h"

#include "cli/ArchiveCommands.h"
#include "cli/CliFiles.h"
#include "cli/PoCommands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

namespace {

using namespace cli;

struct Command {
    std::string_view name;
    std::string_view operands; // as the usage line shows them
    std::string_view summary;
    int minOperands;
    int maxOperands;
    std::string_view options; // the options it takes besides --help and --version, space-separated
    std::string_view help;
    Result<Status> (*run)(const Arguments& args, std::ostream& out, std::ostream& err);
};

const Command commands[] = {
    {"export", "ARCHIVE [OUT] [--force]", "write the archive as text, to OUT or to standard output", 1, 2, "--force",
     "Writes the archive as UTF-8 text, to OUT or else to standard output: a line [NAME] for each\n"
     "key table and a line NAME=TEXT for each key, in the archive's order. Backslash, line feed,\n"
     "carriage return and tab are written \\\\ \\n \\r \\t, other control characters \\xHH, and a name\n"
     "field that the editor would not make as # and its 8 bytes in hex.\n"
     "OUT - is standard output; a device or a pipe is written directly, and a file is replaced\n"
     "only once the whole text is written. An archive that loads is not replaced by its text;\n"
     "--force replaces it.\n",
     runExport},
    {"import", "TEXT ARCHIVE [--force]", "build the archive from such a text and write it to ARCHIVE", 2, 2, "--force",
     "Builds the archive from a text in the form that export writes and writes it to ARCHIVE,\n"
     "replacing that file only once the whole archive is written (- is standard output, and a\n"
     "device or a pipe is written directly). TEXT - is standard input. A text that breaks the\n"
     "form is refused as TEXT:LINE: reason, and nothing is written.\n"
     "As the editor's Save, it replaces only an empty file or an archive that loads; --force\n"
     "replaces any other file that you may write.\n",
     runImport},
    {"check", "[--strict] ARCHIVE", "load the archive and warn about what the editor would not make", 1, 1, "--strict",
     "Loads the archive as the editor does and prints the reader's message, or \"ok\" with the counts\n"
     "and a warning for each thing the editor's commands would not have made: names out of\n"
     "ascending order, duplicate or empty names, names longer than 7 characters or with lower-case\n"
     "letters, name fields with other bytes than spaces after their NUL, texts with a code-0\n"
     "character and units above 255 that were read with loss.\n"
     "--strict exits with status 1 when there are warnings.\n",
     runCheck},
    {"gxt2po", "-P SOURCE OUT.pot [--force] | -t SOURCE TRANSLATED OUT.po [--force]",
     "write a PO template, or a PO of a translation", 2, 3, "-P -t --force",
     "With -P, writes the PO template of the archive SOURCE: one entry for each key whose text is\n"
     "not empty, in archive order, with the msgctxt TABLE/KEY and the text as msgid. With -t, writes\n"
     "a PO whose msgstr is the text of the same key in the archive TRANSLATED, unless that text is\n"
     "the source text; keys that only TRANSLATED has are listed as warnings. Texts are written as\n"
     "the editor's text box shows them: a line break for CR LF, a tab for TAB, and \u27E6HH\u27E7\n"
     "for every other control character. An archive that loads is not replaced by the PO;\n"
     "--force replaces it.\n",
     pocommands::runGxt2po},
    {"po2gxt", "-t SOURCE IN.po OUT [--fuzzy] [--force]", "write the archive SOURCE translated by a PO", 3, 3,
     "-t --fuzzy --force",
     "Writes to OUT the archive SOURCE with each key's text replaced by the msgstr of its entry in\n"
     "IN.po when the entry is translated (and, with --fuzzy, also when it is fuzzy). Other keys keep\n"
     "their source text; so do keys whose entry has another msgid than their text, with a warning.\n"
     "A PO that gettext cannot read, or with a msgstr that the archive cannot hold, is refused with\n"
     "FILE:LINE: and the reason for every such entry, and nothing is written. Prints the counts of\n"
     "translated, fuzzy and untranslated keys and of warnings on standard error.\n"
     "IN.po - is standard input. OUT is replaced only when it is empty or an archive that\n"
     "loads; --force replaces any other file that you may write.\n",
     pocommands::runPo2gxt},
};

void printUsage(std::ostream& out)
{
    out << "Usage: tavrendel-cli COMMAND ARGUMENTS\n\n"
           "Commands:\n";
    const auto usage = [](const Command& command) {
        return std::string(command.name) + " " + std::string(command.operands);
    };
    std::size_t width = 0;
    for (const Command& command : commands)
        width = std::max(width, usage(command).size());
    for (const Command& command : commands)
        out << "  " << usage(command) << std::string(width + 2 - usage(command).size(), ' ') << command.summary << "\n";
    out << "\nEach command takes --help (-h); --version prints the version. OUT - is standard output.\n"
           "Exit status: 0 success, 1 an archive or text with problems, 2 bad usage or a file that\n"
           "cannot be opened or written.\n";
}

void printVersion(std::ostream& out)
{
    out << "tavrendel-cli " << version() << "\n";
}

bool takesOption(const Command& command, std::string_view option)
{
    std::string_view options = command.options;
    while (!options.empty()) {
        const auto space = options.find(' ');
        if (options.substr(0, space) == option)
            return true;
        options.remove_prefix(space == std::string_view::npos ? options.size() : space + 1);
    }
    return false;
}

Failure usageError(const std::string& what)
{
    return Failure{"tavrendel-cli: " + what + "\nTry 'tavrendel-cli --help'.", badUsage};
}

// Runs the command that args name, which prints what it makes and its
// warnings; its failure is the caller's to print.
Result<Status> run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return usageError("missing command");
    if (args[0] == "--help" || args[0] == "-h") {
        printUsage(out);
        return success;
    }
    if (args[0] == "--version") {
        printVersion(out);
        return success;
    }
    const Command* command = nullptr;
    for (const Command& candidate : commands) {
        if (candidate.name == args[0])
            command = &candidate;
    }
    if (!command)
        return usageError("unknown command '" + args[0] + "'");

    Arguments given;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            given.operands.push_back(arg); // "-" alone is an operand: standard output
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            out << "Usage: tavrendel-cli " << command->name << " " << command->operands << "\n\n" << command->help;
            return success;
        } else if (arg == "--version") {
            printVersion(out);
            return success;
        } else if (takesOption(*command, arg)) {
            given.options.push_back(arg);
        } else {
            return usageError("unknown option '" + arg + "'");
        }
    }
    const int count = int(given.operands.size());
    if (count < command->minOperands || count > command->maxOperands)
        return usageError(std::string("usage: tavrendel-cli ") + std::string(command->name) + " "
                          + std::string(command->operands));
    // Memory that runs out is a refusal like any other, never an end of the
    // program: the files are written only once all of the output is made
    // or while it is made, and a save that fails leaves the old file.
    try {
        return command->run(given, out, err);
    } catch (const std::bad_alloc&) {
        return Failure{"tavrendel-cli: " + std::string(command->name) + ": " + std::strerror(ENOMEM), badUsage};
    }
}

} // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const Result<Status> ran = run(args, out, err);
    if (ran)
        return *ran;
    err << ran.error() << "\n";
    // A failure never ends the program with success.
    return ran.failure().status != success ? ran.failure().status : badUsage;
}
