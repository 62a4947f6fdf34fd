#pragma once

#include "archive/Result.h"

#include <optional>
#include <string>

namespace tavrendel {

// The argument text of the program: every argument after the program's own
// name, joined by single spaces. One pair of double quotes around the whole
// text is removed, as a desktop passes a path that holds spaces.
std::string commandLineText(int argc, const char* const* argv);

// The code page that the command line chooses when it begins with
// `--code-page PAGE` or `--code-page=PAGE`. Those words are taken out of
// argv (argc counts fewer), so that the rest is the archive's name as
// before; any other command line is left as it is and chooses no page.
// Fails when --code-page is the last word, with no PAGE after it.
Result<std::optional<std::string>> takeCodePage(int& argc, char** argv);

// What the command line asks before any window: --help or -h, --version, or
// neither. Only the first word counts, as for --code-page, so that a file
// with such a name is still loaded as ./--help.
enum class StartRequest { window, help, version };
StartRequest startRequest(int argc, const char* const* argv);

// The text that --help prints: the usage, the option, the environment
// variable and where the manual is.
std::string editorHelp();

// The text that --version prints: the version, the copyright and the licence.
std::string editorVersion();

} // namespace tavrendel
