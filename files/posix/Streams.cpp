/*
 * OutputStream writes either to a descriptor the process already has, found through the name's
 * links, or to a character device or FIFO that it opens by name. Only a descriptor it opened is
 * owned and closed. MemoryFile is an anonymous memfd whose /dev/fd name lets other code write into
 * it. readAll reads it back from the start.
 */
#include "files/posix/Names.h"
#include "files/posix/System.h"

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrendel {

Result<std::optional<OutputStream>> OutputStream::open(const std::string& name)
{
    // A borrowed descriptor, such as 1 for /dev/stdout, goes with an empty FileHandle, so close
    // never closes the process's own descriptor.
    if (const std::optional<int> descriptor = descriptorNamed(name))
        return std::optional<OutputStream>(OutputStream(*descriptor, FileHandle()));
    struct stat info;
    // A name that cannot be looked at, or is neither a character device nor a FIFO, gives an empty
    // result, not a failure.
    if (::stat(name.c_str(), &info) != 0 || !(S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)))
        return std::optional<OutputStream>();
    // O_NOCTTY keeps the open of a terminal from making it the controlling terminal.
    FileHandle stream(::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!stream.isOpen())
        return systemError(errno);
    // Taken before the move, because the order in which the constructor's arguments are evaluated
    // is unspecified.
    const FileHandle::Native native = stream.native();
    return std::optional<OutputStream>(OutputStream(native, std::move(stream)));
}

bool OutputStream::isStandardOutput() const
{
    // /dev/stdout reaches this as a borrowed descriptor 1, while an opened stream that happens to
    // get number 1 does not count.
    return !opened_.isOpen() && stream_ == STDOUT_FILENO;
}

Result<void> OutputStream::write(std::string_view bytes)
{
    if (!writeAll(int(stream_), bytes))
        return systemError(errno);
    return {};
}

Result<void> OutputStream::close()
{
    // For a borrowed descriptor, opened_ holds none, and this does nothing.
    return opened_.close();
}

Result<MemoryFile> MemoryFile::create()
{
    FileHandle file(::memfd_create("tavrendel", MFD_CLOEXEC));
    if (!file.isOpen())
        return systemError(errno);
    std::string name = "/dev/fd/" + std::to_string(descriptorOf(file));
    return MemoryFile(std::move(file), std::move(name));
}

// The file is the descriptor's alone: it goes with it.
MemoryFile::~MemoryFile() = default;

Result<void> MemoryFile::write(std::string_view bytes)
{
    if (!writeAll(descriptorOf(handle_), bytes))
        return systemError(errno);
    return {};
}

Result<std::string> MemoryFile::readAll()
{
    // What was written under the name went through a descriptor of its own,
    // so the bytes are read from the start, whatever this one's place.
    struct stat info;
    if (::fstat(descriptorOf(handle_), &info) != 0)
        return systemError(errno);
    std::string bytes;
    try {
        // The size comes from fstat at this call, and a size too large to allocate becomes an
        // ENOMEM failure.
        bytes.resize(std::size_t(info.st_size));
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::pread(descriptorOf(handle_), bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return systemError(errno);
        // A file shorter than fstat said ends in EIO, so the loop does not spin at the end.
        if (n == 0)
            return systemError(EIO);
        done += std::size_t(n);
    }
    return bytes;
}

} // namespace tavrendel
