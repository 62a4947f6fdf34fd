#include "cli/CliCommands.h"
#include "cli/CodePageOption.h"
#include "cli/CommandOutput.h"

#include <iostream>

int main(int argc, char* argv[])
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (const Result<void> chosen = cli::chooseCodePage(args); !chosen) {
        printFailure(chosen.error(), std::cerr);
        return 2;
    }
    const int status = runCli(args, std::cout, std::cerr);
    return cli::finishStandardOutput(status, std::cout, std::cerr);
}
