#include "cli/CliCommands.h"

#include "archive/ProgramVersion.h"
#include "cli/ArchiveCommands.h"
#include "cli/CliFiles.h"
#include "cli/CodePageOption.h"
#include "cli/CommandOutput.h"
#include "cli/PoCommands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrendel {

namespace {

using namespace cli;

struct Command {
    std::string_view name;
    // The usage line after the command's name: its forms, " | " between
    // two, each with every option the form takes but --code-page, which
    // every form takes and the usage adds.
    std::string_view usage;
    std::string_view summary;
    int minOperands;
    int maxOperands;
    // The options it takes besides --help, --version and --code-page,
    // space-separated; "--language=LL" is one that takes a value.
    std::string_view options;
    std::string_view help;
    Result<Status> (*run)(const Arguments& args, std::ostream& out, std::ostream& err);
    // What keeps the operands and options from making one of the usage's
    // forms, beyond the count of operands; none when the count says it all.
    std::optional<std::string> (*misfit)(const Arguments& args) = nullptr;
};

const Command commands[] = {
    {"export", "ARCHIVE [OUT] [--force]", "write the archive as text, to OUT or to standard output", 1, 2, "--force",
     "Writes the archive as UTF-8 text, to OUT or else to standard output: a line\n"
     "[NAME] for each key table and a line NAME=TEXT for each key, in the archive's\n"
     "order. Backslash, line feed, carriage return and tab are written \\\\ \\n \\r \\t,\n"
     "other control characters \\xHH, and a name field that the editor would not make\n"
     "as # and its 8 bytes in hex.\n"
     "OUT - is standard output; a device or a pipe is written directly, and a file is\n"
     "replaced only once the whole text is written. An archive that loads is not\n"
     "replaced by its text; --force replaces it.\n",
     runExport},
    {"import", "TEXT ARCHIVE [--force]", "build the archive from such a text and write it to ARCHIVE", 2, 2, "--force",
     "Builds the archive from a text in the form that export writes and writes it to\n"
     "ARCHIVE, replacing that file only once the whole archive is written (- is\n"
     "standard output, and a device or a pipe is written directly). TEXT - is\n"
     "standard input. A text that breaks the form is refused as TEXT:LINE: reason,\n"
     "and nothing is written.\n"
     "As the editor's Save, it replaces only an empty file or an archive that loads;\n"
     "--force replaces any other file that you may write.\n",
     runImport},
    {"check", "[--strict] ARCHIVE", "load the archive and warn about what the editor would not make", 1, 1, "--strict",
     "Loads the archive as the editor does and prints the reader's message, or \"ok\"\n"
     "with the counts and a warning for each thing the editor's commands would not\n"
     "have made: names out of ascending order, duplicate or empty names, names longer\n"
     "than 7 characters or with lower-case letters, name fields with other bytes than\n"
     "spaces after their NUL, texts with a code-0 character and units above 255 that\n"
     "were read with loss.\n"
     "--strict exits with status 1 when there are warnings.\n",
     runCheck},
    {"gxt2po", "-P SOURCE OUT.pot [--force] | -t SOURCE TRANSLATED OUT.po [--language LL] [--force]",
     "write a PO template, or a PO of a translation", 2, 3,
     "-P -t --force --language=LL --previous-source=OLD --source-code-page=PAGE --translation-code-page=PAGE",
     "With -P, writes the PO template of the archive SOURCE: one entry for each key\n"
     "whose text is not empty, in archive order, with the msgctxt TABLE/KEY and the\n"
     "text as msgid. With -t, writes a PO whose msgstr is the text of the same key in\n"
     "the archive TRANSLATED, unless that text is the source text; keys that only\n"
     "TRANSLATED has are listed as warnings. --language LL fills the header's\n"
     "Language field (de, pt_BR, ...). Texts are written as the editor's text box\n"
     "shows them: a line break for CR LF, a tab for TAB, and \u27E6HH\u27E7 for every other\n"
     "control character. With -t, --previous-source OLD names the source that\n"
     "TRANSLATED was made from: a key whose source text changed since is marked\n"
     "fuzzy, with OLD's text as #| msgid. The msgids are in the source's page\n"
     "(--source-code-page PAGE, TAVRENDEL_SOURCE_CODE_PAGE), the msgstrs in the\n"
     "translation's (--translation-code-page PAGE, TAVRENDEL_TRANSLATION_CODE_PAGE);\n"
     "each is the page of --code-page when not given. The header names them.\n"
     "An archive that loads is not replaced by the PO; --force replaces it.\n",
     cli::runGxt2po, cli::gxt2poMisfit},
    {"po2gxt", "-t SOURCE IN.po OUT [--fuzzy] [--strict] [--force]", "write the archive SOURCE translated by a PO", 3,
     3, "-t --fuzzy --strict --force --source-code-page=PAGE --translation-code-page=PAGE",
     "Writes to OUT the archive SOURCE with each key's text replaced by the msgstr of\n"
     "its entry in IN.po when the entry is translated (and, with --fuzzy, also when\n"
     "it is fuzzy). Other keys keep their source text; so do keys whose entry has\n"
     "another msgid than their text, with a warning. A PO that gettext cannot read,\n"
     "or with a msgstr that the archive cannot hold, is refused with FILE:LINE: and\n"
     "the reason for every such entry, and nothing is written. Prints the counts of\n"
     "translated, fuzzy and untranslated keys and of warnings on standard error;\n"
     "--strict exits with status 1 and writes nothing when there are warnings.\n"
     "The msgstrs are stored in the translation's page: --translation-code-page,\n"
     "TAVRENDEL_TRANSLATION_CODE_PAGE, --code-page, or else the one the PO's header\n"
     "names; the msgids are the source's text in its page (--source-code-page,\n"
     "TAVRENDEL_SOURCE_CODE_PAGE, or the PO's). A PO of another page than the one\n"
     "given is refused; a mapping file is read only when the command line or the\n"
     "environment names it.\n"
     "IN.po - is standard input. OUT is replaced only when it is empty or an archive\n"
     "that loads; --force replaces any other file that you may write.\n",
     cli::runPo2gxt, cli::po2gxtMisfit},
};

constexpr std::string_view program = "tavrendel-cli";
constexpr std::string_view codePageUsage = "[--code-page PAGE]";
constexpr std::size_t helpWidth = 80; // every line of --help is shorter

// The forms of a usage, " | " between two.
std::vector<std::string_view> formsOf(std::string_view usage)
{
    std::vector<std::string_view> forms;
    while (!usage.empty()) {
        const auto bar = usage.find(" | ");
        forms.push_back(usage.substr(0, bar));
        usage.remove_prefix(bar == std::string_view::npos ? usage.size() : bar + 3);
    }
    return forms;
}

// The forms of a command's usage, each with --code-page.
std::vector<std::string> usageForms(const Command& command)
{
    std::vector<std::string> forms;
    for (const std::string_view form : formsOf(command.usage))
        forms.push_back(std::string(form) + " " + std::string(codePageUsage));
    return forms;
}

// The usage in the lines of --help: "Usage: tavrendel-cli NAME FORM", a
// further form as "   or: ...", and a form too long for a line continued
// under its first word, broken between words and never inside [...].
std::string usageLines(const Command& command)
{
    std::string lines;
    bool first = true;
    for (const std::string& form : usageForms(command)) {
        const std::string lead =
            std::string(first ? "Usage: " : "   or: ") + std::string(program) + " " + std::string(command.name) + " ";
        first = false;
        std::string line = lead;
        bool lineHasWord = false;
        for (std::size_t at = 0; at < form.size();) {
            std::size_t end = form.find(' ', at);
            if (form[at] == '[')
                end = form.find(' ', form.find(']', at));
            end = std::min(end, form.size());
            const std::string_view word = std::string_view(form).substr(at, end - at);
            if (lineHasWord && line.size() + 1 + word.size() >= helpWidth) {
                lines += line + "\n";
                line = std::string(lead.size(), ' ');
                lineHasWord = false;
            }
            if (lineHasWord)
                line += ' ';
            line += word;
            lineHasWord = true;
            at = end + 1;
        }
        lines += line + "\n";
    }
    return lines;
}

void printUsage(std::ostream& out)
{
    out << "Usage: " << program << " COMMAND ARGUMENTS " << codePageUsage << "\n\n"
        << "Commands:\n";
    for (const Command& command : commands) {
        for (const std::string_view form : formsOf(command.usage))
            out << "  " << command.name << " " << form << "\n";
        out << "      " << command.summary << "\n";
    }
    out << "\n"
           "Every command takes --code-page PAGE, the code page of the archive's texts: a\n"
           "single-byte page that iconv knows (windows-1250, KOI8-R, ISO-8859-7, ...), or\n"
           "the path of a mapping file. Without it, the page that TAVRENDEL_CODE_PAGE\n"
           "names, or else windows-1252.\n"
           "Each command takes --help (-h); --version prints the version. OUT - is standard\n"
           "output.\n"
           "Exit status: 0 success, 1 an archive or text with problems, 2 bad usage or a\n"
           "file that cannot be opened or written.\n";
}

void printVersion(std::ostream& out)
{
    out << versionText(program);
}

// How a command takes an option: not, as a flag, or with a value.
enum class Takes { no, flag, value };

Takes takesOption(const Command& command, std::string_view option)
{
    std::string_view options = command.options;
    while (!options.empty()) {
        const auto space = options.find(' ');
        const std::string_view taken = options.substr(0, space);
        const auto equals = taken.find('=');
        if (taken.substr(0, equals) == option)
            return equals == std::string_view::npos ? Takes::flag : Takes::value;
        options.remove_prefix(space == std::string_view::npos ? options.size() : space + 1);
    }
    return Takes::no;
}

// A usage error: what is wrong, and where to read how it goes right, the
// command's own --help when there is a command.
Failure usageError(const std::string& what, const Command* command = nullptr)
{
    std::string message = std::string(program) + ": " + what + "\nTry '" + std::string(program) + " ";
    if (command)
        message += std::string(command->name) + " ";
    return Failure{message + "--help'.", badUsage};
}

// A usage error of a command's operands: what is wrong, then the usage.
Failure wrongUsage(const Command& command, const std::string& what)
{
    Failure failure = usageError(std::string(command.name) + ": " + what, &command);
    failure.message.insert(failure.message.find('\n') + 1, usageLines(command));
    return failure;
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
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            out << usageLines(*command) << "\n" << command->help;
            return success;
        }
        if (arg == "--version") {
            printVersion(out);
            return success;
        }
        const auto equals = arg.find('=');
        const std::string option = arg.substr(0, equals);
        switch (takesOption(*command, option)) {
        case Takes::flag:
            if (equals != std::string::npos)
                return usageError("option '" + option + "' takes no value", command);
            given.options.push_back(arg);
            break;
        case Takes::value:
            if (equals == std::string::npos && i + 1 == args.size())
                return usageError("option '" + option + "' needs a value", command);
            given.options.push_back(option);
            given.values.emplace_back(option, equals == std::string::npos ? args[++i] : arg.substr(equals + 1));
            break;
        case Takes::no: return usageError("unknown option '" + arg + "'", command);
        }
    }
    const int count = int(given.operands.size());
    if (count == 0 && command->minOperands > 0)
        return wrongUsage(*command, "missing operands");
    if (count > command->maxOperands)
        return wrongUsage(*command, "extra operand '" + given.operands[command->maxOperands] + "'");
    if (const std::optional<std::string> misfit = command->misfit ? command->misfit(given) : std::nullopt)
        return wrongUsage(*command, *misfit);
    if (count < command->minOperands)
        return wrongUsage(*command, "missing operand after '" + given.operands.back() + "'");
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
    printFailure(ran.error(), err);
    // A failure never ends the program with success.
    return ran.failure().status != success ? ran.failure().status : badUsage;
}

// Whether a message begins FILE:LINE:, as compilers write a message about a
// line of a file, for editors to jump to; such a message stands as it is.
bool namesFileLine(const std::string& message)
{
    const std::size_t end = message.find(": ");
    if (end == std::string::npos)
        return false;
    const std::size_t colon = message.rfind(':', end - 1);
    return colon != std::string::npos && colon + 1 < end
           && std::all_of(message.begin() + long(colon) + 1, message.begin() + long(end),
                          [](char c) { return c >= '0' && c <= '9'; });
}

void printFailure(const std::string& message, std::ostream& err)
{
    const std::string prefix = std::string(program) + ": ";
    const bool bare = message.starts_with(prefix) || namesFileLine(message);
    err << (bare ? "" : prefix) << message << "\n";
}

int cliMain(std::vector<std::string> args, std::ostream& out, std::ostream& err)
{
    if (const Result<void> chosen = cli::chooseCodePage(args); !chosen) {
        printFailure(chosen.error(), err);
        return badUsage;
    }
    const int status = runCli(args, out, err);
    return cli::finishStandardOutput(status, out, err);
}

} // namespace tavrendel
