#include "editor/HomeFolder.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace {

// $HOME, as a shell takes it; the user's entry in the password database
// where it is not set.
std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

} // namespace

std::string expandHome(const std::string& fileName)
{
    if (!fileName.starts_with("~/"))
        return fileName;
    const std::string home = homeFolder();
    if (home.empty())
        return fileName;
    // "/" as the home folder must not make "//file".
    return (home.ends_with('/') ? home.substr(0, home.size() - 1) : home) + fileName.substr(1);
}
