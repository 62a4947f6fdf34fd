#pragma once

#include <string>

// The argument text of the program: every argument after the program's own
// name, joined by single spaces. One pair of double quotes around the whole
// text is removed, as a desktop passes a path that holds spaces.
std::string commandLineText(int argc, const char* const* argv);
