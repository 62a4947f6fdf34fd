#include "cli/CliCommands.h"
#include "cli/CommandOutput.h"

#include <iostream>

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = runCli(args, std::cout, std::cerr);
    return cli::finishStandardOutput(status, std::cout, std::cerr);
}
