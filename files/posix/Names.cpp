#include "files/posix/Names.h"

#include "files/posix/System.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace tavrendel {

namespace {

// A descriptor's number as the kernel names its entry: digits without a
// leading 0 (but "0" itself).
std::optional<int> descriptorNumber(const std::string& text)
{
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return std::atoi(text.c_str());
}

// Whether the folder, its links resolved, is this process's folder of open
// descriptors: /proc/PID/fd, or /proc/PID/task/TID/fd of one of its threads.
bool isOwnDescriptorFolder(const std::string& folder)
{
    char resolved[PATH_MAX];
    if (!::realpath(folder.c_str(), resolved))
        return false;
    const std::string own = "/proc/" + std::to_string(::getpid());
    const std::string_view path = resolved;
    if (path == own + "/fd")
        return true;
    const std::string tasks = own + "/task/";
    if (!path.starts_with(tasks) || !path.ends_with("/fd"))
        return false;
    const std::string_view thread = path.substr(tasks.size(), path.size() - tasks.size() - 3);
    return descriptorNumber(std::string(thread)).has_value();
}

// The descriptor whose entry the path itself is, without following it.
std::optional<int> descriptorEntry(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::optional<int> number = descriptorNumber(base);
    if (!number)
        return std::nullopt;
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (!isOwnDescriptorFolder(folder))
        return std::nullopt;
    return number;
}

// One step along a symbolic link: what it points to, counted from the
// folder that holds it when relative; nothing when the name is no link.
Result<std::optional<std::string>> linkTarget(const std::string& name)
{
    struct stat info;
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::optional<std::string>();
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(name.c_str(), link.data(), link.size());
    if (n < 0)
        return systemError(errno);
    link.resize(std::size_t(n));
    const auto slash = name.rfind('/');
    if (!link.starts_with('/') && slash != std::string::npos)
        link = name.substr(0, slash + 1) + link;
    return std::optional<std::string>(std::move(link));
}

// Follows the links from the name until a name that is no link, or one
// that is a descriptor's entry (then `descriptor` is set).
Result<std::string> walkLinks(const std::string& fileName, std::optional<int>& descriptor)
{
    std::string name = fileName;
    for (int depth = 0; depth < 40; ++depth) {
        if ((descriptor = descriptorEntry(name)))
            return name;
        Result<std::optional<std::string>> next = linkTarget(name);
        if (!next)
            return Failure{next.error()};
        if (!*next)
            return name;
        name = std::move(**next);
    }
    return systemError(ELOOP);
}

} // namespace

Result<std::string> followLinks(const std::string& fileName)
{
    std::optional<int> descriptor;
    return walkLinks(fileName, descriptor);
}

std::optional<int> descriptorNamed(const std::string& fileName)
{
    std::optional<int> descriptor;
    if (!walkLinks(fileName, descriptor))
        return std::nullopt;
    return descriptor;
}

} // namespace tavrendel
