#include "editor/HomeFolder.h"

#include "files/Files.h"

namespace tavrendel {

std::string expandHome(const std::string& fileName)
{
    if (!fileName.starts_with("~/"))
        return fileName;
    const std::string home = tavrendel::homeFolder();
    if (home.empty())
        return fileName;
    // "/" as the home folder must not make "//file".
    return (home.ends_with('/') ? home.substr(0, home.size() - 1) : home) + fileName.substr(1);
}

} // namespace tavrendel
