/*
 * Gives the version set through TAVRENDEL_VERSION at build time, or "unknown" when the build sets
 * none, and the text that --version prints.
 */
#include "archive/ProgramVersion.h"

#ifndef TAVRENDEL_VERSION
#define TAVRENDEL_VERSION "unknown"
#endif

namespace tavrendel {

std::string_view projectVersion()
{
    return TAVRENDEL_VERSION;
}

std::string versionText(std::string_view program)
{
    // The name and the version share the first line; each licence line ends in a newline.
    return std::string(program) + " " + std::string(projectVersion())
           + "\n"
             "Copyright (C) 2026 Tavrendel authors\n"
             "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
             "This is free software: you are free to change and redistribute it.\n"
             "There is NO WARRANTY, to the extent permitted by law.\n";
}

} // namespace tavrendel
