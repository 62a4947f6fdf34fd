#pragma once

#include "archive/Result.h"

#include <string>
#include <string_view>

namespace tavrendel {

// A key's text as a PO string: exactly as the editor's text box shows it
// (archive/TextEscapes.h), so a translator sees in a PO editor what the
// editor shows. Code page characters are themselves, CR LF is a line break
// ("\n" in the file), TAB a tab, and every other control character, a lone
// CR or LF included, is ⟦HH⟧. A PO string then holds no character that
// gettext's tools warn about, and the mapping goes back exactly.
namespace po {

// The PO string (UTF-8) of a text of code page bytes.
std::string fromBytes(std::string_view bytes);

// The code page bytes of a PO string, or why it has none: not UTF-8, a raw
// control character other than line break and tab (which the PO could only
// hold through an escape such as \r that gettext warns about), a broken
// ⟦HH⟧ escape, or a character that the code page cannot hold.
Result<std::string> toBytes(std::string_view text);

// The same, for a caller that has no more use for the PO string: it is
// freed as soon as its escapes are read, before its bytes are made, so that
// a long text is held at most twice at once.
Result<std::string> takeBytes(std::string& text);

} // namespace po

} // namespace tavrendel
