#pragma once

#include <filesystem>
#include <system_error>

namespace tavrendel {

namespace fuzzfolder {

// Where a target makes its temporary folder: in memory (/dev/shm) where
// there is one, so that the files each input writes, and the flushes to
// disk that a save makes, cost no disk; otherwise the system's temporary
// folder.
inline std::filesystem::path base()
{
    std::error_code ignored;
    if (std::filesystem::is_directory("/dev/shm", ignored))
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

} // namespace fuzzfolder

} // namespace tavrendel
