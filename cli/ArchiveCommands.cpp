#include "cli/ArchiveCommands.h"

#include "cli/ArchiveCheck.h"
#include "cli/CliFiles.h"
#include "files/Files.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtFormat.h"
#include "textform/ExportFormat.h"
#include "textform/TextImport.h"

#include <memory>
#include <string_view>

namespace tavrendel {

namespace cli {

Result<Status> runExport(const Arguments& args, std::ostream& out, std::ostream&)
{
    const std::vector<std::string>& operands = args.operands;
    const Result<gxt::LoadedFile> loaded = loadArchive(operands[0]);
    if (!loaded)
        return loaded.failure();
    const ArchiveStore& archive = *loaded->archive;
    const auto write = [&archive](const gxt::ByteSink& sink) { return textform::exportText(archive, sink); };
    return statusOf(writeOutput(operands.size() == 2 ? operands[1] : "-", write, out, textReplaces(args)));
}

namespace {

// The text that import reads, a piece at a time: the file opened as Load
// opens an archive, or standard input for "-", as it comes.
Result<textform::TextSource> openText(const std::string& text)
{
    if (text == "-")
        return textform::TextSource(readStandardInput);
    auto input = tavrendel::InputFile::open(text);
    if (!input)
        return cannotRead(text, input.error());
    auto file = std::make_shared<tavrendel::InputFile>(std::move(*input));
    return textform::TextSource([file, text](char* into, std::size_t room) -> Result<std::size_t> {
        Result<std::size_t> read = file->read(into, room);
        if (!read)
            return cannotRead(text, read.error());
        return read;
    });
}

} // namespace

Result<Status> runImport(const Arguments& args, std::ostream& out, std::ostream& err)
{
    const std::vector<std::string>& operands = args.operands;
    // The text is parsed as it is read, a piece at a time.
    const std::string& text = operands[0];
    const Result<textform::TextSource> source = openText(text);
    if (!source)
        return source.failure();
    std::vector<int> codeZeroLines;
    const auto imported = textform::importText(*source, gxt::maxFileLength, &codeZeroLines);
    const std::string shown = shownName(text);
    for (const int line : codeZeroLines)
        err << shown << ":" << line << ": warning: the text holds \\x00, a code 0, which ends it in the archive\n";
    if (!imported) {
        const Failure& failure = imported.failure();
        if (failure.line == 0)
            return Failure{failure.message, badUsage}; // the text could not be read
        return Failure{shown + ":" + std::to_string(failure.line) + ": " + failure.message, problems};
    }
    // The import refuses an archive larger than its offsets can address, as
    // Save refuses it, at the line that makes it so.
    const ArchiveStore& archive = **imported;
    const auto write = [&archive](const gxt::ByteSink& sink) { return gxt::writeArchive(archive, sink); };
    return statusOf(writeOutput(operands[1], write, out, archiveReplaces(args)));
}

Result<Status> runCheck(const Arguments& args, std::ostream& out, std::ostream&)
{
    const Result<gxt::LoadedFile> loaded = loadArchive(args.operands[0], true);
    if (!loaded)
        return loaded.failure();
    const ArchiveStore& archive = *loaded->archive;
    int keys = 0;
    for (int t = 1; t <= archive.tableCount(); ++t)
        keys += archive.keyCount(t);
    out << "ok: " << counted(std::size_t(archive.tableCount()), "key table") << ", "
        << counted(std::size_t(keys), "key") << "\n";
    const std::vector<std::string> warnings = cli::checkArchive(archive, loaded->bytes);
    for (const std::string& warning : warnings)
        out << "warning: " << warning << "\n";
    return warnings.empty() || !args.has("--strict") ? success : problems;
}

} // namespace cli

} // namespace tavrendel
