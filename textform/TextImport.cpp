/*
 * Both entry points parse the text form through one Importer: a whole string in a single feed, or
 * a TextSource read a fixed-size piece at a time into one reused buffer. Both end in finished,
 * which turns the importer's state into the archive or its failure.
 */
#include "textform/TextImport.h"

#include "textform/TextImporter.h"

namespace tavrendel {

namespace textform {

using textimport::Importer;
using textimport::pieceSize;

namespace {

// The archive that the importer made, handing out the lines of code 0, the
// last key's among them.
Result<std::unique_ptr<ArchiveStore>> finished(Importer& importer, std::vector<int>* codeZeroLines)
{
    Result<std::unique_ptr<ArchiveStore>> archive = importer.finish();
    if (codeZeroLines)
        *codeZeroLines = std::move(importer.codeZeroLines());
    return archive;
}

} // namespace

Result<std::unique_ptr<ArchiveStore>> importText(std::string_view text, std::int64_t largestArchive,
                                                 std::vector<int>* codeZeroLines)
{
    Importer importer(largestArchive);
    // feed's result is left unchecked: a refusal stays in the importer, and finish returns it with
    // its line.
    importer.feed(text);
    return finished(importer, codeZeroLines);
}

Result<std::unique_ptr<ArchiveStore>> importText(const TextSource& source, std::int64_t largestArchive,
                                                 std::vector<int>* codeZeroLines, std::uint64_t sourceSize)
{
    Importer importer(largestArchive);
    importer.expect(sourceSize);
    std::unique_ptr<char[]> piece(new char[pieceSize]);
    for (;;) {
        const Result<std::size_t> got = source(piece.get(), pieceSize);
        if (!got) {
            // A source failure without a message gets a generic system one, so the caller always
            // has a reason.
            if (got.error().empty())
                return Failure::ofSystem("the text could not be read");
            return got.failure();
        }
        // Reading stops at the end of the text or at the first refused byte; finish then completes
        // the last key or reports the refusal.
        if (*got == 0 || !importer.feed(std::string_view(piece.get(), *got)))
            break;
    }
    return finished(importer, codeZeroLines);
}

} // namespace textform

} // namespace tavrendel
