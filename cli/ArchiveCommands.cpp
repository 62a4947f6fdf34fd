#include "cli/ArchiveCommands.h"

#include "cli/ArchiveCheck.h"
#include "cli/CliFiles.h"
#include "files/Files.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtFormat.h"
#include "textform/ExportFormat.h"
#include "textform/TextImport.h"

#include <memory>
#include <optional>
#include <string_view>

namespace tavrendel {

namespace cli {

Result<Status> runExport(const Arguments& args, std::ostream& out, std::ostream&)
{
    const std::vector<std::string>& operands = args.operands;
    const std::string& archiveFile = operands[0];
    std::optional<Failure> refused;
    // Into a stream, which shows each byte as it comes, the archive is
    // loaded whole first, so that a refused archive writes nothing.
    const auto loadedFirst = [&](const gxt::ByteSink& sink) {
        const Result<gxt::LoadedFile> loaded = gxt::loadFile(archiveFile);
        if (!loaded) {
            refused = loaded.failure();
            return false;
        }
        return textform::exportText(*loaded->archive, sink);
    };
    // Into a file, which is replaced only once whole, the text is written as
    // the archive is read, and no store is made of it.
    const auto asRead = [&](const gxt::ByteSink& sink) {
        const Result<bool> written = textform::exportFile(archiveFile, sink);
        if (!written)
            refused = written.failure();
        return written && *written;
    };
    const Result<void> written =
        writeOutput(operands.size() == 2 ? operands[1] : "-", loadedFirst, out, textReplaces(args), asRead);
    if (refused)
        return *refused;
    return statusOf(written);
}

namespace {

// The text that import reads, a piece at a time: the file opened as Load
// opens an archive, with its size, or standard input for "-", as it comes.
struct OpenedText {
    textform::TextSource source;
    std::uint64_t size = 0; // 0 when not known
};

Result<OpenedText> openText(const std::string& text)
{
    if (text == "-")
        return OpenedText{[](char* into, std::size_t room) -> Result<std::size_t> {
            Result<std::size_t> read = tavrendel::readStandardInput(into, room);
            if (!read)
                return tavrendel::cannotRead("-", read.error());
            return read;
        }};
    auto input = tavrendel::InputFile::open(text);
    if (!input)
        return tavrendel::cannotRead(text, input.error());
    auto file = std::make_shared<tavrendel::InputFile>(std::move(*input));
    const std::uint64_t size = file->size();
    return OpenedText{[file, text](char* into, std::size_t room) -> Result<std::size_t> {
                          Result<std::size_t> read = file->read(into, room);
                          if (!read)
                              return tavrendel::cannotRead(text, read.error());
                          return read;
                      },
                      size};
}

} // namespace

Result<Status> runImport(const Arguments& args, std::ostream& out, std::ostream& err)
{
    const std::vector<std::string>& operands = args.operands;
    // The text is parsed as it is read, a piece at a time.
    const std::string& text = operands[0];
    const Result<OpenedText> opened = openText(text);
    if (!opened)
        return opened.failure();
    std::vector<int> codeZeroLines;
    const auto imported = textform::importText(opened->source, gxt::maxFileLength, &codeZeroLines, opened->size);
    const std::string shown = tavrendel::shownName(text);
    for (const int line : codeZeroLines)
        err << shown << ":" << line << ": warning: the text holds \\x00, a code 0, which ends it in the archive\n";
    if (!imported) {
        const Failure& failure = imported.failure();
        if (failure.kind != Failure::Kind::input)
            return failure; // the text could not be read
        return Failure{shown + ":" + std::to_string(failure.line) + ": " + failure.message};
    }
    // The import refuses an archive larger than its offsets can address, as
    // Save refuses it, at the line that makes it so.
    const ArchiveStore& archive = **imported;
    const auto write = [&archive](const gxt::ByteSink& sink) { return gxt::writeArchive(archive, sink); };
    return statusOf(writeOutput(operands[1], write, out, archiveReplaces(args)));
}

Result<Status> runCheck(const Arguments& args, std::ostream& out, std::ostream&)
{
    const Result<gxt::LoadedFile> loaded = gxt::loadFile(args.operands[0], true);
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
