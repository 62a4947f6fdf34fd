/*
 * Runs the command-line tool through runTool and checks its exit status, standard output and
 * standard error for export, import, check and the replacing rules of gxt2po. The CliCommands
 * fixture gives each test a fresh folder under the system's temporary directory, removed again in
 * TearDown, with helpers that write and read files in it by name. Most tests start from
 * workedExample, a two-table archive whose export is workedText, and follow it through export,
 * import and check: which existing outputs may be replaced, writing to devices, pipes and open
 * descriptors, refused inputs, and a seeded random round trip. In the cases here, status 1 goes
 * with invalid archives, malformed texts and strict failures, and status 2 with usage errors and
 * files that cannot be opened or saved.
 */
#include "CliFixtures.h"
#include "archive/CodePage.h"
#include "cli/CliCommands.h"
#include "gxt/GxtFormat.h"
#include "support/GxtFixtures.h"
#include "support/SystemWords.h"
#include "textform/ExportFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavrendel {

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

using clifixtures::CliRun;
using clifixtures::runTool;

class CliCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A number from std::random_device keeps test runs from sharing a folder.
        // create_directories does not fail if the folder already exists, so a clash would share it
        // rather than stop the test.
        dir = fs::temp_directory_path() / ("tavrendel-cli-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    // remove_all deletes the folder with everything a test left in it, FIFOs included.
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Binary mode keeps bytes such as \r and code 0 exactly as given. The temporary ofstream is
    // closed at the end of its statement, so the file is complete before its path is returned.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    std::string read(const std::string& name) const
    {
        // A missing file leaves the stream failed, so the iterator ends at once and the result is
        // an empty string.
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
};

// The worked example: MAIN (BYE "Bye", HI "Hi") and XTRA (K1 "Yo!"), 132 bytes.
std::string workedExample()
{
    // The builder's first keys go to its first table, MAIN; table() makes later keys go to the new
    // table, so BYE and HI are in MAIN and K1 in XTRA.
    clifixtures::StoreBuilder b;
    b.key(makeName("BYE"), "Bye").key(makeName("HI"), "Hi").table(makeName("XTRA")).key(makeName("K1"), "Yo!");
    return gxt::writeArchive(*b.store);
}

// Each table is a [NAME] line followed by one NAME=text line per key, and every line ends in a
// line feed.
const std::string workedText = "[MAIN]\nBYE=Bye\nHI=Hi\n[XTRA]\nK1=Yo!\n";

// Marks a file sparse where the system needs to be told, so that growing it
// takes no room on the disk. (Wine's files are sparse already.)
void makeSparse([[maybe_unused]] const std::string& name)
{
#ifdef _WIN32
    // Share mode 0 opens the file exclusively. If the open fails, ASSERT_NE returns from this
    // helper only, so the test itself goes on to the resize.
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    CloseHandle(file);
#endif
}

} // namespace

// Each case gives the arguments, the expected status, the start of standard output and whether
// standard error must be empty.
TEST_F(CliCommands, HelpVersionAndBadUsage)
{
    const struct {
        std::vector<std::string> args;
        int status;
        std::string outStart; // what standard output begins with
        bool errEmpty;
    } cases[] = {
        {{"--help"}, 0, "Usage: tavrendel-cli COMMAND", true},
        {{"-h"}, 0, "Usage: tavrendel-cli COMMAND", true},
        {{"check", "-h"}, 0, "Usage: tavrendel-cli check [--strict] ARCHIVE [--code-page PAGE]\n", true},
        {{"--version"}, 0, "tavrendel-cli ", true},
        {{"export", "--help"}, 0, "Usage: tavrendel-cli export ARCHIVE [OUT] [--force] [--code-page PAGE]\n", true},
        {{"po2gxt", "--help"},
         0,
         "Usage: tavrendel-cli po2gxt -t SOURCE IN.po OUT [--fuzzy] [--strict] [--force]\n"
         "                            [--code-page PAGE]\n",
         true},
        {{"gxt2po", "--help"},
         0,
         "Usage: tavrendel-cli gxt2po -P SOURCE OUT.pot [--force] [--code-page PAGE]\n"
         "   or: tavrendel-cli gxt2po -t SOURCE TRANSLATED OUT.po [--language LL]\n"
         "                            [--force] [--code-page PAGE]\n\n",
         true},
        {{"import", "a", "--help"}, 0, "Usage: tavrendel-cli import TEXT ARCHIVE", true},
        {{"check", "--version"}, 0, "tavrendel-cli ", true},
        {{}, 2, "", false},
        {{"frobnicate"}, 2, "", false},
        {{"export"}, 2, "", false},
        {{"export", "a", "b", "c"}, 2, "", false},
        {{"import", "a"}, 2, "", false},
        {{"check", "a", "b"}, 2, "", false},
        {{"check", "--strict"}, 2, "", false},
        {{"export", "--strict", "a"}, 2, "", false},
        {{"check", "--lenient", "a"}, 2, "", false},
        {{"check", "--strict=yes", "a"}, 2, "", false},
        {{"gxt2po", "-t", "a", "b", "c", "--language"}, 2, "", false},
    };
    // Only the start of standard output is compared, so help texts may grow without breaking the
    // test. errEmpty requires help and version to write nothing to standard error, and every
    // status-2 case to write something there.
    for (const auto& c : cases) {
        const CliRun r = runTool(c.args);
        const std::string what = c.args.empty() ? "no arguments" : c.args[0] + " ...";
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart) << what;
        EXPECT_EQ(r.err.empty(), c.errEmpty) << what << ": " << r.err;
    }
    // A usage error says what is wrong, then the command's usage, in lines
    // of under 80 columns, and points to the command's own help.
    const std::vector<std::pair<std::vector<std::string>, std::string>> errors = {
        {{"import", "a"},
         "tavrendel-cli: import: missing operand after 'a'\n"
         "Usage: tavrendel-cli import TEXT ARCHIVE [--force] [--code-page PAGE]\n"
         "Try 'tavrendel-cli import --help'.\n"},
        {{"po2gxt"},
         "tavrendel-cli: po2gxt: missing operands\n"
         "Usage: tavrendel-cli po2gxt -t SOURCE IN.po OUT [--fuzzy] [--strict] [--force]\n"
         "                            [--code-page PAGE]\n"
         "Try 'tavrendel-cli po2gxt --help'.\n"},
        {{"po2gxt", "a", "b", "c"}, "tavrendel-cli: po2gxt: -t is needed\n"},
        {{"export", "a", "b", "c"}, "tavrendel-cli: export: extra operand 'c'\n"},
        {{"gxt2po", "-P", "a"},
         "tavrendel-cli: gxt2po: -P needs 2 operands\n"
         "Usage: tavrendel-cli gxt2po -P SOURCE OUT.pot [--force] [--code-page PAGE]\n"
         "   or: tavrendel-cli gxt2po -t SOURCE TRANSLATED OUT.po [--language LL]\n"
         "                            [--force] [--code-page PAGE]\n"
         "Try 'tavrendel-cli gxt2po --help'.\n"},
        {{"gxt2po", "a", "b"}, "tavrendel-cli: gxt2po: -P or -t is needed\n"},
        {{"gxt2po", "-P", "-t", "a", "b"}, "tavrendel-cli: gxt2po: -P and -t cannot be given together\n"},
        {{"gxt2po", "-P", "a", "b", "c"}, "tavrendel-cli: gxt2po: extra operand 'c'\n"},
        {{"gxt2po", "-P", "--language", "de", "a", "b"}, "tavrendel-cli: gxt2po: --language goes with -t only\n"},
        {{"check", "--lenient", "a"}, "tavrendel-cli: unknown option '--lenient'\nTry 'tavrendel-cli check --help'.\n"},
        {{"frobnicate"}, "tavrendel-cli: unknown command 'frobnicate'\nTry 'tavrendel-cli --help'.\n"},
    };
    // For a one-line expectation only the first line of err is compared. For example, export a b c
    // expects only "extra operand 'c'", so err is cut after its first line feed before comparing;
    // the usage lines that may follow are not pinned. Longer expectations must match err in full.
    for (const auto& [args, expected] : errors) {
        const std::string err = runTool(args).err;
        // A case that gives one line gives only what is wrong.
        EXPECT_EQ(expected.find('\n') + 1 == expected.size() ? err.substr(0, err.find('\n') + 1) : err, expected);
        // Every line of standard error is measured here in bytes; the next test measures help
        // lines in decoded characters.
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LT(line.size(), 80u) << line;
    }
}

TEST_F(CliCommands, EveryHelpFitsEightyColumns)
{
    // The top-level help and each command's own help; a command left out of this list is not
    // measured.
    std::vector<std::vector<std::string>> helps = {{"--help"}};
    for (const char* command : {"export", "import", "check", "gxt2po", "po2gxt"})
        helps.push_back({command, "--help"});
    for (const auto& args : helps) {
        const CliRun r = runTool(args);
        ASSERT_EQ(r.status, 0) << args[0];
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            // Columns are counted as decoded UTF-8 characters, so a help line with non-ASCII
            // characters is measured by characters, not by its longer byte count.
            const std::size_t columns = codepage::decodeUtf8(line).size();
            EXPECT_LT(columns, 80u) << args[0] << ": " << line;
        }
    }
}

TEST_F(CliCommands, FilesThatCannotBeOpenedOrReadAsArchives)
{
    const std::string missing = path("missing.gxt");
    // Only the start of the message is compared, up to the colon after the path, so the system's
    // reason that follows may differ by platform.
    CliRun r = runTool({"export", missing});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("tavrendel-cli: Cannot open " + missing + ": ", 0), 0u) << r.err;
    EXPECT_EQ(runTool({"check", missing}).status, 2);
    // Neither failed command may create the file it could not open.
    EXPECT_FALSE(fs::exists(missing));

    // The import reads its text a piece at a time, from regular files only,
    // as Load reads an archive: a pipe might never end.
    struct Unreadable {
        std::string text;
        std::string message;
    };
    // The missing file expects the words of systemwords::noSuchFile, while the directory expects
    // the fixed words "Is a directory" on every platform.
    std::vector<Unreadable> unreadable = {
        {missing, "tavrendel-cli: Cannot open " + missing + ": " + systemwords::noSuchFile() + "\n"},
        {dir.string(), "tavrendel-cli: Cannot open " + dir.string() + ": Is a directory\n"},
    };
#ifndef _WIN32
    const std::string pipe = path("pipe");
    // 0600 lets only the owner read and write. The FIFO has no writer, so opening it to read would
    // block; the import must refuse it by its file type.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    unreadable.push_back({pipe, "tavrendel-cli: Cannot open " + pipe + ": Not a regular file\n"});
#endif
    for (const auto& c : unreadable) {
        r = runTool({"import", c.text, path("out.gxt")});
        EXPECT_EQ(r.status, 2) << c.text;
        EXPECT_EQ(r.err, c.message);
    }
    // None of the refused imports may leave an output file behind.
    EXPECT_FALSE(fs::exists(path("out.gxt")));

    // A file longer than any archive is refused by its size, unread: here a
    // sparse file of 30 GiB that begins as an archive.
    const std::string huge = write("huge.gxt", workedExample());
    makeSparse(huge);
    // 30 << 30 is 30 × 1073741824 = 32212254720 bytes, the length the expected message names. On a
    // sparse file the resize takes no disk space for the zeros after the archive.
    fs::resize_file(huge, std::uintmax_t(30) << 30);
    r = runTool({"check", huge});
    // Status 1, as for the other invalid archives below, not 2 as for a file that cannot be
    // opened.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavrendel-cli: " + huge
                         + " is not a valid GXT archive: the file is 32212254720 bytes long, longer than an archive "
                           "can be (2147483647 bytes)\n");

    // A broken archive gets the reader's reason; a file that plainly is no
    // archive is first told so in plain words. A file cut inside "TABL" is
    // a broken archive.
    const struct {
        std::string name, bytes, message;
    } notArchives[] = {
        {"broken.gxt", "TABL", "the file ends inside the file header at byte 0"},
        {"cut.gxt", "TA", "the file ends inside the file header at byte 0"},
        {"main.txt", "[MAIN]\nHI=Hello\n",
         "it does not begin with TABL; the directory size 1208638798 gives 100719900 key tables (the limit is "
         "100) at byte 4"},
    };
    // Each bad file is given to both export and check, which must give the same message and print
    // nothing to standard output.
    for (const auto& c : notArchives) {
        const std::string file = write(c.name, c.bytes);
        for (const char* command : {"export", "check"}) {
            r = runTool({command, file});
            EXPECT_EQ(r.status, 1) << command;
            EXPECT_EQ(r.out, "") << command;
            EXPECT_EQ(r.err, "tavrendel-cli: " + file + " is not a valid GXT archive: " + c.message + "\n");
        }
    }
}

// Into a file the text is written as the archive is read; an archive found
// broken in its last table, after the keys before were written, is refused
// as Load refuses it and leaves the file it would replace as it was. Into
// standard output nothing is written.
TEST_F(CliCommands, ExportOfAnArchiveBrokenAtItsEndLeavesTheFileItWouldReplace)
{
    std::string bytes = workedExample();
    // The four bytes at offset 104 are replaced by clifixtures::le32(1000), a text offset past the
    // end of the 132-byte file; the refusal names byte 104, where the offset was read.
    bytes.replace(104, 4, clifixtures::le32(1000)); // XTRA's K1
    const std::string archive = write("broken.gxt", bytes);
    const std::string refusal = "tavrendel-cli: " + archive
                                + " is not a valid GXT archive: the text offset 1000 of key 1 of table 2 points past "
                                  "the end of the file at byte 104\n";
    // The output already holds a text, and the refused export must leave these exact bytes in it.
    const std::string out = write("kept.txt", "[MAIN]\nK=kept\n");
    CliRun r = runTool({"export", archive, out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, refusal);
    EXPECT_EQ(read("kept.txt"), "[MAIN]\nK=kept\n");
    r = runTool({"export", archive});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, refusal);
    EXPECT_EQ(r.out, "");
}

TEST_F(CliCommands, ExportImportAndCheckTheWorkedExample)
{
    const std::string archive = write("example.gxt", workedExample());
    CliRun r = runTool({"export", archive});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, workedText);

    // -- ends the options, so what follows is taken as operands. With OUT given, nothing goes to
    // standard output.
    r = runTool({"export", "--", archive, path("example.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read("example.txt"), workedText);

    r = runTool({"import", path("example.txt"), path("again.gxt")});
    EXPECT_EQ(r.status, 0) << r.err;
    // The import must write, byte for byte, what gxt::writeArchive writes for the same store.
    EXPECT_EQ(read("again.gxt"), workedExample());

    r = runTool({"check", archive});
    EXPECT_EQ(r.status, 0) << r.err;
    // check counts over the whole archive: 2 tables and 2 + 1 = 3 keys; with no warnings it prints
    // only this line.
    EXPECT_EQ(r.out, "ok: 2 key tables, 3 keys\n");
}

// An archive replaces only an empty file or one that Load accepts, as Save
// does, unless --force is given: a broken archive keeps what can still be
// read of it. A text keeps the same files, and an archive that Load accepts,
// unless --force is given: every file that begins with TABL.
TEST_F(CliCommands, WhatAnOutputMayReplace)
{
    const std::string text = write("example.txt", workedText);
    const std::string archive = write("example.gxt", workedExample());
    const std::string notes = "Shopping: bread, milk\n";
    // The first 100 bytes of the worked example; the reader stops inside the key directory size of
    // table 2, as the refusals below state.
    const std::string cut = workedExample().substr(0, 100);
    const std::string csv = "TABLE_NAME,KEY,TEXT\nMAIN,HI,Hi\n";
    const std::string notValid = ": it is not a valid GXT archive: ";
    // A MAIN table of 3001 keys, one more than the limit of 3000 that the reader names.
    const std::string pastLimits = fixtures::mainKeysBytes(3001);
    const std::string tooManyKeys =
        notValid + "the key directory size 36012 of table 1 gives 3001 keys (the limit is 3000) at byte 24";
    const struct {
        std::string command;
        std::string old; // the bytes of OUT before
        bool force;
        std::string refusal; // after "Cannot save OUT"; empty when OUT is replaced
    } cases[] = {
        {"import", "", false, ""},
        {"import", workedExample(), false, ""},
        {"import", notes, false, ": it is not a GXT archive"},
        {"import", cut, false, notValid + "the file ends inside the key directory size of table 2 at byte 100"},
        {"import", csv, false,
         notValid + "the directory size 1095655237 gives 91304603 key tables (the limit is 100) at byte 4"},
        {"import", notes, true, ""},
        {"import", cut, true, ""},
        {"import", pastLimits, false, tooManyKeys},
        {"export", notes, false, ""},
        {"export", cut, false, notValid + "the file ends inside the key directory size of table 2 at byte 100"},
        {"export", csv, false,
         notValid + "the directory size 1095655237 gives 91304603 key tables (the limit is 100) at byte 4"},
        {"export", workedExample(), false, ": it is a GXT archive, which a text replaces only with --force"},
        {"export", workedExample(), true, ""},
        {"export", cut, true, ""},
        {"gxt2po", workedExample(), false, ": it is a GXT archive, which a text replaces only with --force"},
        {"gxt2po", pastLimits, false, tooManyKeys},
        {"gxt2po", cut, false, notValid + "the file ends inside the key directory size of table 2 at byte 100"},
        {"gxt2po", pastLimits, true, ""},
    };
    // For example, export over cut is refused without --force, because cut begins with TABL and
    // Load refuses it, but is allowed with it; over notes, export needs no --force, while import
    // does.
    for (const auto& c : cases) {
        const std::string out = write("out", c.old);
        // import writes OUT from the text file, export and gxt2po -P from the archive; --force,
        // when set, is appended after the operands.
        std::vector<std::string> args = c.command == "import" ? std::vector<std::string>{"import", text, out}
                                        : c.command == "export"
                                            ? std::vector<std::string>{"export", archive, out}
                                            : std::vector<std::string>{"gxt2po", "-P", archive, out};
        if (c.force)
            args.push_back("--force");
        const CliRun r = runTool(args);
        // The label shows at most the first 12 bytes of the old contents, enough to tell the cases
        // apart.
        const std::string what = c.command + (c.force ? " --force" : "") + " over " + c.old.substr(0, 12);
        if (c.refusal.empty()) {
            EXPECT_EQ(r.status, 0) << what << ": " << r.err;
            // Only gxt2po's output is checked loosely, by its first character, as the PO header
            // holds more than this test pins.
            if (c.command != "gxt2po")
                EXPECT_EQ(read("out"), c.command == "import" ? workedExample() : workedText) << what;
            else
                EXPECT_TRUE(read("out").starts_with("#")) << what;
        } else {
            // A refusal is status 2, and OUT must keep its old bytes.
            EXPECT_EQ(r.status, 2) << what;
            EXPECT_EQ(r.err, "tavrendel-cli: Cannot save " + out + c.refusal + "\n") << what;
            EXPECT_EQ(read("out"), c.old) << what;
        }
    }
}

TEST_F(CliCommands, OutputGoesToStandardOutputAndToDevicesAndPipesDirectly)
{
    const std::string archive = write("example.gxt", workedExample());
    // "-" names standard output for both commands; import writes the archive bytes there.
    CliRun r = runTool({"export", archive, "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, workedText);
    r = runTool({"import", write("example.txt", workedText), "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, workedExample());

    // A device is written as it is: replacing it would need its folder and
    // would put a file in its place.
#ifdef _WIN32
    r = runTool({"export", archive, "NUL"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The folder holds only example.gxt and example.txt, so writing to NUL made no file here.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2); // nothing written here
    // Windows has no FIFO in its folders.
#else
    r = runTool({"export", archive, "/dev/null"});
    // Only the status is checked for /dev/null, together with the check that it is still a
    // character device after the export.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // On systems that have it, /dev/full accepts the open and fails every write with ENOSPC, so
    // the save must report the system's words with status 2.
    if (fs::exists("/dev/full")) {
        r = runTool({"import", path("example.txt"), "/dev/full"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "tavrendel-cli: Cannot save /dev/full: No space left on device\n");
    }

    const std::string pipe = path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    // The reader thread must open the FIFO before the tool's open for writing can return, or
    // runTool would block; it reads until the tool closes its end.
    std::thread reader([&] {
        std::ifstream in(pipe, std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(in), {});
    });
    r = runTool({"export", archive, pipe});
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(received, workedText);
    // The FIFO must still be a FIFO after the export, so it was written through and not replaced.
    EXPECT_TRUE(fs::is_fifo(pipe));
    // example.gxt, example.txt and pipe; a fourth entry would be a temporary file left by the
    // save.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3); // no temporary left
#endif

    // Standard output that fails is reported, not taken for done.
    std::ostringstream out, err;
    // badbit makes every write to out fail. runCli is called with these streams directly, so the
    // failure of standard output can be made on purpose.
    out.setstate(std::ios::badbit);
    EXPECT_EQ(runCli({"export", archive}, out, err), 2);
    EXPECT_EQ(err.str().rfind("tavrendel-cli: Cannot write to standard output: ", 0), 0u) << err.str();
}

// A name of a descriptor that the process has open is written through that
// descriptor, where it was opened: standard output as "-", a file opened to
// append to at its end. Renaming a new file over what the name leads to
// would replace that file, and what was in it before.
TEST_F(CliCommands, ANameOfAnOpenDescriptorIsWrittenThroughIt)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no names for a process's open descriptors";
#else
    const std::string archive = write("example.gxt", workedExample());
    // The text must arrive in r.out, as it does for "-".
    CliRun r = runTool({"export", archive, "/dev/stdout"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, workedText);

    const std::string log = write("log", "before\n");
    struct stat before {};
    ASSERT_EQ(::stat(log.c_str(), &before), 0);
    // O_APPEND makes every write go to the current end of the file, so each run adds after what is
    // there. O_CLOEXEC closes the descriptor in any program started by exec.
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Both spellings of the descriptor's name are tried, and each run appends one export.
    for (const std::string& name : {"/dev/fd/" + std::to_string(fd), "/proc/self/fd/" + std::to_string(fd)}) {
        r = runTool({"export", archive, name});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    }
    r = runTool({"import", write("example.txt", workedText), "/dev/fd/" + std::to_string(fd)});
    EXPECT_EQ(r.status, 0) << r.err;
    ::close(fd);
    // Three appends in order after the "before" line: two exports, then the archive bytes written
    // by the import.
    EXPECT_EQ(read("log"), "before\n" + workedText + workedText + workedExample());
    struct stat after {};
    ASSERT_EQ(::stat(log.c_str(), &after), 0);
    // An unchanged inode number shows that the file was written in place and not replaced by a
    // rename.
    EXPECT_EQ(after.st_ino, before.st_ino);

    // A descriptor that is not open is reported as the system reports it.
    r = runTool({"export", archive, "/dev/fd/999"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavrendel-cli: Cannot save /dev/fd/999: Bad file descriptor\n");
#endif
}

TEST_F(CliCommands, CheckPrintsItsWarningsAfterTheCountsAndStrictFailsOnThem)
{
    // b and then A: the import accepts both names, and check warns about the lower case and the
    // order. The \x00 in A's text cuts it on import, so no code-0 warning appears in the report.
    const std::string text = "[MAIN]\nb=\nA=nul\\x00\n";
    const std::string archive = path("odd.gxt");
    ASSERT_EQ(runTool({"import", write("odd.txt", text), archive}).status, 0);
    const std::string report = "ok: 1 key table, 2 keys\n"
                               "warning: table 1 MAIN, key 1 b: name has lower-case letters\n"
                               "warning: table 1 MAIN, key 2 A: name out of ascending order (after b)\n";
    CliRun r = runTool({"check", archive});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, report);
    // --strict is accepted before or after the operand. With warnings it gives status 1, the same
    // report on standard output and nothing on standard error.
    for (const auto& args : {std::vector<std::string>{"check", "--strict", archive}, {"check", archive, "--strict"}}) {
        r = runTool(args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, report);
        EXPECT_EQ(r.err, "");
    }

    // Without warnings, strict passes.
    r = runTool({"check", "--strict", write("example.gxt", workedExample())});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok: 2 key tables, 3 keys\n");
}

TEST_F(CliCommands, MalformedLinesAreRefusedWithTheirNumberAndNothingIsWritten)
{
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "1: the text must begin with [MAIN]"},
        {"K=x\n", "1: the text must begin with [MAIN]"},
        {"[XTRA]\n", "1: the first key table must be [MAIN]"},
        {"[#4D41494E00585858]\n", "1: the first key table must be [MAIN]"},
        {"[MAIN]\n\nK=x\n", "2: empty line"},
        {"[MAIN]\nK=x\n\n\r\n[XTRA]\n", "3: empty line"},
        {"[MAIN]\nK=fine\nno equ\n", "3: a key line needs = after the key's name"},
        {"[MAIN]\nK=fine\nno equals sign\n", "3: name longer than 7 characters (write it as # and 16 hex digits)"},
        {"[MAIN]\n[XTRA\n", "2: a key table header needs its closing ]"},
        {"[MAIN]\n[XTRA] \n", "2: nothing may follow the ] of a key table header"},
        {"[MAIN]\n[]\n", "2: empty name"},
        {"[MAIN]\n=x\n", "2: empty name"},
        {"[MAIN]\nABCDEFGH=x\n", "2: name longer than 7 characters (write it as # and 16 hex digits)"},
        {"[MAIN]\n K=x\n", "2: name starts or ends with a space (write it as # and 16 hex digits)"},
        {"[MAIN]\nK-1=x\n", "2: character U+002D is not allowed in a name (write the name as # and 16 hex digits)"},
        {"[MAIN]\n\xC3\x89=x\n",
         "2: character U+00C9 is not allowed in a name (write the name as # and 16 hex digits)"},
        {"[MAIN]\n#41424344=x\n", "2: a name in hex must be # and 16 hex digits"},
        {"[MAIN]\n#41424344454647G8=x\n", "2: a name in hex must be # and 16 hex digits"},
        {"[MAIN]\nK=x\\\n", "2: backslash at the end of the line (write a backslash as \\\\)"},
        {"[MAIN]\nK=\\q\n", "2: unknown escape \\q"},
        {"[MAIN]\nK=\\x4\n", "2: \\x must be followed by two hex digits"},
        {"[MAIN]\nK=\\xG0\n", "2: \\x must be followed by two hex digits"},
        {"[MAIN]\nK=a\tb\n", "2: control character U+0009 must be written as an escape"},
        {"[MAIN]\nK=a\rb\n", "2: control character U+000D must be written as an escape"},
        {"[MAIN]\nK=a\0b\n"s, "2: control character U+0000 must be written as an escape"},
        {"[MAIN]\nK=\xC2\x81\n", "2: control character U+0081 must be written as an escape"},
        {"[MAIN]\nK=\xE2\x82\xAD\n", "2: character \u20AD (U+20AD) is not in the code page windows-1252"},
        {"[MAIN]\nK=\xF0\x9F\x98\x80\n", "2: character \U0001F600 (U+1F600) is not in the code page windows-1252"},
        {"[MAIN]\nK=caf\xE9\n", "2: not valid UTF-8"},
        {"[MAIN]\nK=\xC1\x81\n", "2: not valid UTF-8"}, // overlong 'A'
    };
    // Every other case goes to an archive that exists, the rest to a new name.
    const std::string old = write("old.gxt", "the old archive");
    // The expected error is the text file's path, a colon and the case's message, which begins
    // with the line number in that text.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string text = write("bad.txt", cases[i].text);
        const CliRun r = runTool({"import", text, i % 2 ? path("new.gxt") : old});
        EXPECT_EQ(r.status, 1) << cases[i].message;
        EXPECT_EQ(r.err, text + ":" + cases[i].message + "\n");
        EXPECT_EQ(r.out, "");
    }
    // After every case old.gxt is unchanged, new.gxt was never made, and the folder holds only
    // old.gxt and bad.txt.
    EXPECT_EQ(read("old.gxt"), "the old archive");
    EXPECT_FALSE(fs::exists(path("new.gxt")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2); // no temporary left
}

TEST_F(CliCommands, ExportThenImportGivesWhatSaveWritesForRandomArchives)
{
    // The fixed seed 7 makes the 20 rounds the same on every run.
    std::mt19937 rng(7);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    for (int round = 0; round < 20; ++round) {
        auto store = std::make_unique<ArchiveStore>();
        // setUpEmpty gives the first table, so only tables 2 to 5 are added, each named by random
        // bytes in every position of its NameField.
        store->setUpEmpty();
        const int tables = pick(1, 5);
        for (int t = 1; t <= tables; ++t) {
            if (t > 1) {
                NameField name;
                for (char& c : name)
                    c = static_cast<char>(pick(0, 255));
                store->addTable(name);
            }
            // A table may get no keys at all, and key names are random bytes too, so they may
            // repeat or be out of order.
            const int keys = pick(0, 6);
            for (int k = 1; k <= keys; ++k) {
                NameField name;
                for (char& c : name)
                    c = static_cast<char>(pick(0, 255));
                std::string text;
                for (int i = pick(0, 30); i > 0; --i)
                    text.push_back(static_cast<char>(pick(1, 255))); // a 0 would end the text on reading
                store->addKey(t, name, text);
            }
        }
        const std::string file = write("random.gxt", gxt::writeArchive(*store));
        // The expected bytes come from writing the store as read back, not the store that was
        // built, so whatever the reader changes is accounted for.
        const auto loaded = gxt::readArchive(read("random.gxt"));
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        const std::string saved = gxt::writeArchive(**loaded);

        ASSERT_EQ(runTool({"export", file, path("random.txt")}).status, 0);
        const CliRun r = runTool({"import", path("random.txt"), path("imported.gxt")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read("imported.gxt"), saved) << "round " << round;
        // Exporting the imported archive gives the same text again, so the text form is stable
        // once the archive has been through Save.
        EXPECT_EQ(textform::exportText(**gxt::readArchive(read("imported.gxt"))), read("random.txt"));
    }
}

TEST_F(CliCommands, ExportThenImportGivesWhatSaveWritesForAnOddArchive)
{
    // Its code-0 character and lossy units: the export keeps the store as read,
    // so the import writes what Save would, with the text cut at the code 0.
    const std::string odd = clifixtures::oddArchive();
    const auto loaded = gxt::readArchive(odd);
    ASSERT_TRUE(loaded.ok()) << loaded.error();

    const CliRun exported = runTool({"export", write("odd.gxt", odd)});
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The export holds the texts as the reader produced them; K's code 0 is written as the escape
    // \x00, followed by the C after it.
    EXPECT_EQ(exported.out, "[MAIN]\nK=AB\\x00C\n[XTRA]\nA=B\nB=AB\n");
    const CliRun imported = runTool({"import", write("odd.txt", exported.out), path("odd-again.gxt")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err,
              path("odd.txt") + ":2: warning: the text holds \\x00, a code 0, which ends it in the archive\n");
    // The imported archive equals what gxt::writeArchive writes for the loaded store.
    EXPECT_EQ(read("odd-again.gxt"), gxt::writeArchive(**loaded));
}

} // namespace tavrendel
