#pragma once

#include "archive/Result.h"

#include <optional>
#include <string>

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
