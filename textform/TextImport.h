#pragma once

#include "archive/ArchiveStore.h"
#include "archive/Result.h"
#include "gxt/GxtFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace tavrendel {

// The import of the text form of an archive (ExportFormat.h).
namespace textform {

// Parses an exported text. Accepts exactly what exportText writes, plus a
// missing final line feed, empty lines at the end, CR LF line ends, a
// leading byte order mark, names in hex that could be plain, raw trailing
// spaces and \xHH for any byte; the export of the result is then the
// canonical form of the text.
//
// The text is read byte by byte and refused at the first byte that breaks
// the form, or that takes the archive past largestArchive bytes (as Save
// refuses it, since its offsets are 32-bit): the failure names what is wrong
// and, as its line, that byte's 1-based line. The texts go straight into the
// archive as they are read, so the import holds the archive it builds and a
// fixed amount more, whatever the shape of the text: a line is never held
// whole.
//
// codeZeroLines, when given, receives the lines of keys whose text holds
// \x00, read so far: kept, as the export wrote it, but a code 0 ends the text
// in the archive, so the rest of the text is lost on the next Load.
Result<std::unique_ptr<ArchiveStore>> importText(std::string_view text,
                                                 std::int64_t largestArchive = gxt::maxFileLength,
                                                 std::vector<int>* codeZeroLines = nullptr);

// Hands a text over a piece at a time: up to `room` bytes into `into`, and
// returns how many, 0 at the end of the text, or the reason it cannot read.
using TextSource = std::function<Result<std::size_t>(char* into, std::size_t room)>;

// The same, reading the text from source while parsing it, a piece of a
// fixed size at a time. A source that fails ends the import with its
// failure, of the kind system and with no line; a text that breaks the form
// fails as an input, at its line. sourceSize, when the source knows it (the
// size of the text's file), lets the store make room for the archive at
// once (ArchiveStore::expectTexts); 0 when it does not.
Result<std::unique_ptr<ArchiveStore>> importText(const TextSource& source,
                                                 std::int64_t largestArchive = gxt::maxFileLength,
                                                 std::vector<int>* codeZeroLines = nullptr,
                                                 std::uint64_t sourceSize = 0);

} // namespace textform

} // namespace tavrendel
