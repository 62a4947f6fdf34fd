/*
 * Defines the gxt entry points so that each fails at once: readArchive returns no store and a
 * reason, writeArchive an empty string, readFile and replaceFile false.
 */
#include "gxt/Gxt.h"

// Placeholder until the reader and writer land.
namespace gxt {

ReadResult readArchive(std::string_view)
{
    return {nullptr, "reader not built yet"};
}

std::string writeArchive(ArchiveStore&)
{
    return {};
}

bool readFile(const std::string&, std::string&, std::string& error)
{
    error = "reader not built yet";
    return false;
}

bool replaceFile(const std::string&, std::string_view, std::string& error)
{
    error = "writer not built yet";
    return false;
}

} // namespace gxt
