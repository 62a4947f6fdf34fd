#pragma once

#include "archive/ArchiveStore.h"
#include "gxt/GxtFormat.h"

#include <string>
#include <string_view>

namespace tavrendel {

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
//
// TextImport.h reads the form back.
namespace textform {

std::string exportText(const ArchiveStore& archive);

// The same text handed to sink in pieces of a fixed size, so that no copy of
// the whole text is held in memory. False when the sink stopped it.
bool exportText(const ArchiveStore& archive, const gxt::ByteSink& sink);

// The notation of one name field, as used in headers and key lines.
std::string nameNotation(const NameField& field);

} // namespace textform

} // namespace tavrendel
