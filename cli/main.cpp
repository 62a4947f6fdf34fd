#include "cli/CliCommands.h"

#include <iostream>

int main(int argc, char* argv[])
{
    return cliMain(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
