#pragma once

#include "archive/ArchiveStore.h"
#include "archive/Result.h"
#include "gxt/GxtFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The text form of an archive, for translators who keep their texts under
// version control. It is UTF-8, one line per key table header and one per
// key, in slot order, so that a line diff of two exports shows exactly what
// changed:
//
//   [MAIN]
//   BYE=Bye
//   HI=Hi\nthere
//   [XTRA]
//   K1=Yo!
//
// Names: a name field that the editor would make (the name, one NUL, spaces)
// whose name is 1 to 7 characters of a-z A-Z 0-9 _ and space, not starting or
// ending with a space, is written as that name. Every other field is written
// as '#' and its 8 bytes in hex (#4142430058595A00), so that it keeps its
// exact bytes.
//
// Texts: each byte is the character the code page gives it, except
//   \\  backslash        \n  line feed       \r  carriage return
//   \t  tab              \xHH  the byte HH: the other control characters
//                              (C0, DEL, C1), the bytes that the page leaves
//                              undefined and a space that ends the text,
//                              which editors that strip trailing blanks
//                              would lose.
// A code 0 inside a text is written as \x00, so the export describes the
// store exactly even where a save would cut the text.
//
// The first header is always [MAIN]: a file's first table is MAIN whatever
// its bytes say, so the text gives it no other name.
namespace exportformat {

std::string exportText(const ArchiveStore& archive);

// The same text handed to sink in pieces of a fixed size, so that no copy of
// the whole text is held in memory. False when the sink stopped it.
bool exportText(const ArchiveStore& archive, const gxt::ByteSink& sink);

// The notation of one name field, as used in headers and key lines.
std::string nameNotation(const NameField& field);

struct ImportResult {
    std::unique_ptr<ArchiveStore> archive; // set when the whole text was read
    int line = 0;                          // 1-based line of the fault, otherwise
    std::string error;                     // what is wrong on that line (line 0: the
                                           // reason the text could not be read)
    // The lines of keys whose text holds \x00: kept, as the export wrote it,
    // but a code 0 ends the text in the archive, so the rest of the text is
    // lost on the next Load.
    std::vector<int> codeZeroLines;
};

// Parses an exported text. Accepts exactly what exportText writes, plus a
// missing final line feed, empty lines at the end, CR LF line ends, a
// leading byte order mark, names in hex that could be plain, raw trailing
// spaces and \xHH for any byte; the export of the result is then the
// canonical form of the text.
//
// The text is read byte by byte and refused at the first byte that breaks
// the form, or that takes the archive past largestArchive bytes (as Save
// refuses it, since its offsets are 32-bit), naming that byte's line. The
// texts go straight into the archive as they are read, so the import holds
// the archive it builds and a fixed amount more, whatever the shape of the
// text: a line is never held whole.
ImportResult importText(std::string_view text, std::int64_t largestArchive = gxt::maxFileLength);

// Hands a text over a piece at a time: up to `room` bytes into `into`, and
// returns how many, 0 at the end of the text, or the reason it cannot read.
using TextSource = std::function<Result<std::size_t>(char* into, std::size_t room)>;

// The same, reading the text from source while parsing it, a piece of a
// fixed size at a time. A source that fails ends the import with line 0 and
// the source's reason.
ImportResult importText(const TextSource& source, std::int64_t largestArchive = gxt::maxFileLength);

} // namespace exportformat
