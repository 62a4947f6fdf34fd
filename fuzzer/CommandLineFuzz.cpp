// libFuzzer target over the command lines of the tool and of the editor's
// start: the input is an argument vector (CommandLineScript.h), run in
// a temporary folder of files that the target makes afresh for every input
// (archives, a text form, a PO, a mapping file, files of other kinds, a
// folder), with standard input a file that the input chooses. For every
// input:
//   - the tool (cliMain, all of the program but its process) ends with a
//     status that the docs list, 0, 1 or 2, and says why on standard error
//     whenever it is not 0; no file of the folder changes but the one that
//     the command line names as the command's output, and that one only
//     when the status is 0; no file is left behind;
//   - the editor's start (--help and --version, its code page, then the
//     window's objects over the doubles of the controls, without Qt)
//     answers with status 0, or ends with status 2 and a message, or starts
//     with the File box holding the command line, showing at most one
//     message, titled "Error"; it changes no file.
// Any other outcome aborts, and libFuzzer keeps the input.

#include "CommandLineScript.h"
#include "FuzzFolder.h"
#include "KeptStores.h"
#include "PropertyCheck.h"
#include "archive/CodePage.h"
#include "cli/CliCommands.h"
#include "editor/CommandLine.h"
#include "gxt/GxtFormat.h"
#include "textform/ExportFormat.h"

#include "support/FakeControls.h"
#include "support/GxtFixtures.h"
#include "support/PageFixtures.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tavrendel {

const char* const fuzzcheck::property = "command line";

namespace {

using fuzzcheck::check;
namespace fs = std::filesystem;

// --- The folder.

// What the folder holds at the start of every input: a path relative to it
// and the bytes of a file, or none for a folder.
using Snapshot = std::map<std::string, std::optional<std::string>>;

Snapshot initialFiles()
{
    using namespace fixtures;
    const std::string archive = gxt::writeArchive(*storeOf(workedExample));
    Snapshot files;
    files["a.gxt"] = archive;
    files["copy.gxt"] = archive;
    files["broken.gxt"] = "TABL" + le32(12) + "MAIN";
    files["empty.gxt"] = "";
    files["notes.txt"] = "Things to translate\n";
    files["text.txt"] = textform::exportText(*storeOf(workedExample));
    files["bad.txt"] = "[MAIN]\nno equals sign\n";
    files["de.po"] = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                     "msgctxt \"MAIN/HI\"\nmsgid \"Hi\"\nmsgstr \"Hallo\"\n";
    files["font.txt"] = pagefixtures::madeUpFont();
    files["folder"] = std::nullopt;
    files["folder/inner.gxt"] = archive;
    return files;
}

struct Folder {
    TempDir dir{fuzzfolder::base()};
    // Standard input's files, apart: stdin0 to stdin3, as
    // CommandLineScript.h says.
    TempDir input{fuzzfolder::base()};
    Snapshot initial = initialFiles();

    Folder()
    {
        input.add("stdin0", "");
        input.add("stdin1", *initial["text.txt"]);
        input.add("stdin2", *initial["de.po"]);
        input.add("stdin3", std::string("TABL\0\0\0\0\xFF\xFE", 10));
    }

    // Whether an input left the folder otherwise than it starts.
    bool changed = true;

    void reset()
    {
        if (!changed)
            return;
        changed = false;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(dir.path(), ignored))
            fs::remove_all(entry.path(), ignored);
        for (const auto& [name, bytes] : initial) {
            if (bytes)
                writeBytes(dir.file(name), *bytes);
            else
                fs::create_directory(dir.file(name), ignored);
        }
    }

    Snapshot now() const
    {
        Snapshot files;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            const std::string name = fs::relative(entry.path(), dir.path()).string();
            if (entry.is_directory())
                files[name] = std::nullopt;
            else
                files[name] = readBytes(entry.path().string());
        }
        return files;
    }
};

Folder* folder = nullptr;

// --- The script (CommandLineScript.h).

struct Script {
    bool editor = false;
    int standardInput = 0;
    bool pageVariable = false;
    std::vector<std::string> args;
};

Script readScript(const std::uint8_t* data, std::size_t size)
{
    std::size_t at = 0;
    const auto byte = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    Script script;
    const std::uint8_t first = byte();
    script.editor = first & commandlinescript::editorBit;
    script.standardInput = first / commandlinescript::inputUnit % commandlinescript::inputCount;
    script.pageVariable = first & commandlinescript::pageVariableBit;
    using namespace commandlinescript;
    while (at < size && script.args.size() < std::size_t(maxArguments)) {
        const std::size_t word = byte() % wordCount;
        if (word != freeWord) {
            script.args.emplace_back(words[word]);
            continue;
        }
        std::string free;
        for (int n = byte() % (maxFreeLength + 1); n > 0; --n) {
            const char c = char(byte());
            if (c != '/' && c != '\0')
                free.push_back(c);
        }
        script.args.push_back(free);
    }
    return script;
}

std::string shown(const std::vector<std::string>& args)
{
    std::string line;
    for (const auto& arg : args)
        line += " '" + arg + "'";
    return line;
}

// --- What the tool's command line names as its output.

// The command's output as its usage puts it: the last operand of import,
// gxt2po and po2gxt, and of export when it has two; none for any other
// command line. Options are parsed as the tool parses them: --code-page
// and its value anywhere before "--", then the command, then options (a
// word of two characters or more that begins with '-') up to "--", of which
// --language, --previous-source and the source's and translation's pages
// take a value, and operands.
std::optional<std::string> namedOutput(std::vector<std::string> args)
{
    std::vector<std::string> rest;
    bool ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!ended && args[i] == "--code-page") {
            ++i;
            continue;
        }
        if (!ended && args[i].starts_with("--code-page="))
            continue;
        ended = ended || args[i] == "--";
        rest.push_back(args[i]);
    }
    if (rest.empty())
        return std::nullopt;
    const std::string command = rest[0];
    std::vector<std::string> operands;
    ended = false;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const std::string& arg = rest[i];
        if (ended || arg.size() < 2 || arg[0] != '-')
            operands.push_back(arg);
        else if (arg == "--")
            ended = true;
        else if (arg == "--language" || arg == "--previous-source" || arg == "--source-code-page"
                 || arg == "--translation-code-page")
            ++i;
    }
    if (operands.empty())
        return std::nullopt;
    if (command == "import" || command == "gxt2po" || command == "po2gxt"
        || (command == "export" && operands.size() == 2))
        return operands.back();
    return std::nullopt;
}

// A path as the folder's snapshot names it, or none for one outside it.
std::optional<std::string> inFolder(const std::string& name)
{
    std::error_code error;
    const fs::path base = fs::weakly_canonical(folder->dir.path(), error);
    const fs::path full = fs::weakly_canonical(base / name, error);
    if (error)
        return std::nullopt;
    const fs::path relative = full.lexically_relative(base);
    if (relative.empty() || relative.string().starts_with(".."))
        return std::nullopt;
    return relative.string();
}

void checkFiles(const Script& script, const std::optional<std::string>& output, int status, bool writes)
{
    const Snapshot after = folder->now();
    folder->changed = after != folder->initial;
    const std::optional<std::string> target = output ? inFolder(*output) : std::nullopt;
    std::vector<std::string> names;
    for (const auto& entry : after)
        names.push_back(entry.first);
    for (const auto& entry : folder->initial)
        names.push_back(entry.first);
    for (const std::string& name : names) {
        const auto was = folder->initial.find(name);
        const auto is = after.find(name);
        const bool same = was != folder->initial.end() && is != after.end() && was->second == is->second;
        if (same)
            continue;
        const std::string what = (is == after.end()              ? "removed "
                                  : was == folder->initial.end() ? "made "
                                                                 : "changed ")
                                 + name + " with status " + std::to_string(status) + ":" + shown(script.args);
        check(writes && target && *target == name, "the command line " + what);
        check(is != after.end(), "the output " + what);
    }
}

// --- The two programs.

void runTool(const Script& script)
{
    std::ostringstream out, err;
    const int status = cliMain(script.args, out, err);
    const std::string line = shown(script.args);
    check(status == 0 || status == 1 || status == 2, "the status " + std::to_string(status) + ":" + line);
    check(status == 0 || !err.str().empty(), "status " + std::to_string(status) + " without a message:" + line);
    // A command writes only when it ends with status 0: po2gxt's warnings
    // leave the status 0, and with --strict it writes nothing and ends
    // with 1.
    checkFiles(script, namedOutput(script.args), status, status == 0);
}

void runEditor(const Script& script)
{
    // As the program's main: argv with the program's name first and a null
    // at the end.
    std::vector<std::string> words = script.args;
    words.insert(words.begin(), "tavrendel");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int argc = int(words.size());
    const std::string line = shown(script.args);
    // --help and --version answer with no window.
    if (const StartRequest request = startRequest(argc, argv.data()); request != StartRequest::window) {
        check(!(request == StartRequest::help ? editorHelp() : editorVersion()).empty(), "an empty answer to" + line);
        checkFiles(script, std::nullopt, 0, false);
        return;
    }
    const auto page = takeCodePage(argc, argv.data());
    check(argv[std::size_t(argc)] == nullptr, "argv no longer ends at argc:" + line);
    const Result<void> chosen = page ? codepage::chooseAtStart(*page) : Result<void>(Failure{page.error()});
    if (!chosen) {
        check(!chosen.error().empty(), "a start refused without a message:" + line);
        checkFiles(script, std::nullopt, 2, false);
        return;
    }
    const std::string commandLine = commandLineText(argc, argv.data());
    {
        Session start(commandLine);
        check(start.gxtFilename.value == commandLine, "the File box holds " + start.gxtFilename.value + ":" + line);
        check(start.dialogs.messages.size() <= 1 && start.dialogs.inputs.empty(),
              "the start showed more than one message:" + line);
        for (const auto& message : start.dialogs.messages)
            check(message.title == "Error", "a message titled " + message.title + ":" + line);
        check(start.store().tableCount() >= 1, "the start holds no table:" + line);
    }
    checkFiles(script, std::nullopt, 0, false);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    keptstores::prepare();
    folder = new Folder;
    std::atexit([] { delete folder; });
    // Standard output, which the tool writes through /dev/stdout and
    // /dev/fd/1, goes nowhere (libFuzzer reports on standard error).
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) {
        std::perror("/dev/null");
        std::abort();
    }
    ::close(null);
    return 0;
}

} // namespace tavrendel

using namespace tavrendel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Script script = readScript(data, size);
    folder->reset();
    // Standard input: a file of its own, read from its start.
    const std::string inputName = folder->input.file("stdin" + std::to_string(script.standardInput));
    const int input = ::open(inputName.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0 || ::dup2(input, STDIN_FILENO) < 0) {
        std::perror("standard input");
        std::abort();
    }
    ::close(input);
    if (script.pageVariable)
        ::setenv(codepage::pageVariable, "windows-1251", 1);
    else
        ::unsetenv(codepage::pageVariable);
    ::unsetenv("TAVRENDEL_SOURCE_CODE_PAGE");
    ::unsetenv("TAVRENDEL_TRANSLATION_CODE_PAGE");
    codepage::use(nullptr);

    // Relative names are the folder's while the program runs; libFuzzer's
    // own relative names (the corpus) are the starting folder's.
    const fs::path started = fs::current_path();
    fs::current_path(folder->dir.path());
    if (script.editor)
        runEditor(script);
    else
        runTool(script);
    fs::current_path(started);
    codepage::use(nullptr);
    return 0;
}
