#pragma once

#include "archive/Result.h"

#include <string>
#include <string_view>

namespace tavrendel {

class Editor;

// Turning what the user typed into an input box into a table or key name.
namespace nameentry {

// Names that the user enters are at most this many characters long.
constexpr int maxNameLength = 7;

// The new name made from an input box's answer, which arrives as UTF-8:
// composed (é for e and U+0301) where the page needs it, cut to its first 7
// characters (not bytes), converted to the code page and upper-cased by the
// page's rule; spaces are kept. An empty name means that
// the answer was empty or cancelled, and the command ends silently. Fails
// when a character cannot be stored in the code page, or is code 0, which
// would end the name.
Result<std::string> makeNewName(std::string_view answer);

// Asks for a name with an input box of the editor's dialogs. Returns the new
// name in code page bytes, or "" when the command is to end: an empty or
// cancelled answer (silently) or a character that cannot be stored (after
// its message).
std::string readName(Editor& editor, const std::string& prompt, const std::string& title,
                     const std::string& defaultAnswer);

// "<name> already exists", the name (code page bytes) shown as UTF-8.
std::string duplicateMessage(std::string_view name);

} // namespace nameentry

} // namespace tavrendel
