/*
 * Wraps system errors as failures carrying strerror's text, refuses anything but regular files
 * (directories with EISDIR's reason), and reduces stat data to a FileStamp; stampOf returns no
 * stamp when stat fails.
 */
#include "gxt/GxtSystem.h"

#include <cerrno>
#include <cstring>

namespace gxt {

Failure systemError(int errorNumber)
{
    return Failure{std::strerror(errorNumber)};
}

Failure outOfMemory()
{
    return systemError(ENOMEM);
}

Result<void> refuseUnlessRegular(const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return {};
    if (S_ISDIR(info.st_mode))
        return systemError(EISDIR);
    return Failure{"Not a regular file"};
}

FileStamp stampFrom(const struct stat& info)
{
    const auto nanoseconds = [](const timespec& time) {
        // Whole seconds times 10^9 plus the nanoseconds: 2 s and 5 ns give 2,000,000,005.
        return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::int64_t(info.st_size),
            nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

std::optional<FileStamp> stampOf(const std::string& fileName)
{
    struct stat info;
    if (::stat(fileName.c_str(), &info) != 0)
        return std::nullopt;
    return stampFrom(info);
}

} // namespace gxt
