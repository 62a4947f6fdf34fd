#include "cli/CliCommands.h"
#include "cli/CodePageOption.h"

#include <iostream>

int main(int argc, char* argv[])
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (const Result<void> chosen = cli::chooseCodePage(args); !chosen) {
        std::cerr << chosen.error() << "\n";
        return 2;
    }
    return runCli(args, std::cout, std::cerr);
}
