#include "cli/CliCommands.h"

#include <iostream>

#include <malloc.h>

using namespace tavrendel;

int main(int argc, char* argv[])
{
    // Blocks of 256 KiB and more come from mappings of their own, which go
    // back to the system when freed: without a fixed threshold the C library
    // raises it to the largest block freed so far, and the copies of a long
    // text, made one after another, would all stay in the process.
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    return cliMain(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
