#include "cli/ArchiveCommands.h"

#include "cli/ArchiveCheck.h"
#include "cli/CliFiles.h"
#include "cli/ExportFormat.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtFormat.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include <unistd.h>

namespace cli {

int runExport(const Arguments& args, std::ostream& out, std::ostream& err)
{
    const std::vector<std::string>& operands = args.operands;
    int status = success;
    const auto archive = loadArchive(operands[0], err, status);
    if (!archive)
        return status;
    const auto write = [&archive](const gxt::ByteSink& sink) { return exportformat::exportText(*archive, sink); };
    return writeCommandOutput(operands.size() == 2 ? operands[1] : "-", write, out, err, textReplaces(args));
}

namespace {

// The text that import reads, a piece at a time: the file opened as Load
// opens an archive, or standard input for "-", as it comes.
Result<exportformat::TextSource> openText(const std::string& text)
{
    if (text == "-") {
        return exportformat::TextSource([](char* into, std::size_t room) -> Result<std::size_t> {
            for (;;) {
                const ssize_t n = ::read(STDIN_FILENO, into, room);
                if (n >= 0)
                    return std::size_t(n);
                if (errno != EINTR)
                    return Failure{std::string("Cannot read standard input: ") + std::strerror(errno)};
            }
        });
    }
    auto input = gxt::InputFile::open(text);
    if (!input)
        return Failure{"Cannot open " + text + ": " + input.error()};
    auto file = std::make_shared<gxt::InputFile>(std::move(*input));
    return exportformat::TextSource([file, text](char* into, std::size_t room) -> Result<std::size_t> {
        Result<std::size_t> read = file->read(into, room);
        if (!read)
            return Failure{"Cannot open " + text + ": " + read.error()};
        return read;
    });
}

} // namespace

int runImport(const Arguments& args, std::ostream& out, std::ostream& err)
{
    const std::vector<std::string>& operands = args.operands;
    // The text is parsed as it is read, a piece at a time.
    const std::string& text = operands[0];
    const Result<exportformat::TextSource> source = openText(text);
    if (!source) {
        err << source.error() << "\n";
        return badUsage;
    }
    const auto result = exportformat::importText(*source);
    const std::string shown = shownName(text);
    for (const int line : result.codeZeroLines)
        err << shown << ":" << line << ": warning: the text holds \\x00, a code 0, which ends it in the archive\n";
    if (!result.archive && result.line == 0) {
        err << result.error << "\n";
        return badUsage;
    }
    if (!result.archive) {
        err << shown << ":" << result.line << ": " << result.error << "\n";
        return problems;
    }
    // The import refuses an archive larger than its offsets can address, as
    // Save refuses it, at the line that makes it so.
    const ArchiveStore& archive = *result.archive;
    const auto write = [&archive](const gxt::ByteSink& sink) { return gxt::writeArchive(archive, sink); };
    return writeCommandOutput(operands[1], write, out, err, archiveReplaces(args));
}

int runCheck(const Arguments& args, std::ostream& out, std::ostream& err)
{
    int status = success;
    std::string bytes;
    const auto loaded = loadArchive(args.operands[0], bytes, err, status);
    if (!loaded)
        return status;
    const ArchiveStore& archive = *loaded;
    int keys = 0;
    for (int t = 1; t <= archive.tableCount(); ++t)
        keys += archive.keyCount(t);
    out << "ok: " << counted(std::size_t(archive.tableCount()), "key table") << ", "
        << counted(std::size_t(keys), "key") << "\n";
    const std::vector<std::string> warnings = archivecheck::checkArchive(archive, bytes);
    for (const std::string& warning : warnings)
        out << "warning: " << warning << "\n";
    return warnings.empty() || !args.has("--strict") ? success : problems;
}

} // namespace cli
