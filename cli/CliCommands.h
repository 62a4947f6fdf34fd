#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tavrendel {

// The command-line companion: export, import and check. `args` are the
// arguments after the program's name; results go to `out`, messages to `err`.
// Returns the exit status: 0 success, 1 an archive or text with problems,
// 2 bad usage or a file that cannot be opened or written.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Prints a message of the tool's failure on `err`, after the program's name
// as every message of the tool begins, but one about a line of a file,
// FILE:LINE: reason, which is written as compilers write it.
void printFailure(const std::string& message, std::ostream& err);

// The whole program after its name: the code page that the arguments or
// the environment choose, the command, and what is left of standard output
// written out. `out` stands for standard output. Returns the exit status.
int cliMain(std::vector<std::string> args, std::ostream& out, std::ostream& err);

} // namespace tavrendel
