#include "bench/FileFloors.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrendel {

namespace bench {

std::unique_ptr<char[]> readOnce(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    const auto size = std::size_t(info.st_size);
    std::unique_ptr<char[]> buffer(new char[size]);
    std::size_t filled = 0;
    for (ssize_t n; filled < size && (n = ::read(fd, buffer.get() + filled, size - filled)) > 0;)
        filled += std::size_t(n);
    ::close(fd);
    return filled == size ? std::move(buffer) : nullptr;
}

bool replaceOnce(const std::string& file, std::string_view bytes)
{
    const std::string folder = file.substr(0, file.rfind('/'));
    std::string temporary = folder + "/.floor-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    std::size_t written = 0;
    for (ssize_t n;
         fd >= 0 && written < bytes.size() && (n = ::write(fd, bytes.data() + written, bytes.size() - written)) > 0;)
        written += std::size_t(n);
    const bool replaced = fd >= 0 && written == bytes.size() && ::fsync(fd) == 0 && ::close(fd) == 0
                          && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!replaced) {
        ::unlink(temporary.c_str());
        return false;
    }
    const int folderHandle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folderHandle);
    ::close(folderHandle);
    return true;
}

} // namespace bench

} // namespace tavrendel
