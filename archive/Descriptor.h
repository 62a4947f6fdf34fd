#pragma once

#include <string_view>

#include <sys/types.h>

// The one owner of an open file descriptor, and the loops of reading and
// writing through one, for every layer that touches files: the code page
// reads its mapping file here at the bottom, and gxt/ reads and replaces
// archives above it.
namespace posix {

// An open descriptor, closed when its owner ends; -1 holds none. It moves
// but is never copied, so that each descriptor is closed exactly once.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();

    bool isOpen() const { return fd_ >= 0; }
    int get() const { return fd_; }
    // Gives the descriptor up, unclosed, to the caller.
    int release();
    // Closes it now: false, with errno set, when close reports an error, as
    // a late write error shows up only there. It is closed either way.
    bool close();

private:
    int fd_ = -1;
};

// Writes all of bytes, going on after a short write or an interrupted one.
// False, with errno set, when a write fails (EIO when it writes nothing).
bool writeAll(int fd, std::string_view bytes);

// One read of up to room bytes, made again when a signal interrupts it: the
// count read, 0 at the end of the file, -1 with errno set on an error.
ssize_t readSome(int fd, char* into, std::size_t room);

} // namespace posix
