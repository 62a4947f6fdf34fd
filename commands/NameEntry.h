#pragma once

#include <string>
#include <string_view>

// Turning what the user typed into an input box into a table or key name.
namespace nameentry {

// Names that the user enters are at most this many characters long.
constexpr int maxNameLength = 7;

// The new name made from an input box's answer.
struct NewName {
    // Code page bytes: at most 7 characters, upper-cased; spaces kept.
    // Empty when the answer was empty or cancelled: the command ends silently.
    std::string name;
    // Set (and name empty) when a character cannot be stored in the code page;
    // the command shows it and ends.
    std::string error;
};

// The answer arrives as UTF-8. It is cut to its first 7 characters (not
// bytes), converted to the code page and upper-cased by the page's rule.
NewName makeNewName(std::string_view answer);

// "<name> already exists", the name (code page bytes) shown as UTF-8.
std::string duplicateMessage(std::string_view name);

} // namespace nameentry
