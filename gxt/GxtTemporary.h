#pragma once

#include "archive/Result.h"

#include <string>

namespace gxt {

// The temporary file that a save writes in the folder of the file it
// replaces, named ".tavrendel-" and six random letters or digits, before it
// renames it over that file.
//
// A save that is killed part of the way leaves its temporary file behind.
// Such a file never stands in a later save's way, since every save makes a
// new name of its own, but it would pile up; so each save first removes the
// ones that no save is writing any more. To tell them apart, a save holds
// its file locked (flock) from its making until this object ends, after the
// rename: a killed process's locks are gone with it, and a file that can be
// locked is one that nobody writes.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Removes what killed saves left in the folder ("" for the current one,
    // else ending with '/'), then makes and locks a new file there. Fails
    // with the system's reason.
    Result<void> create(const std::string& folder);

    int descriptor() const { return fd_; }
    const std::string& name() const { return name_; }

    // Closes the descriptor written through; fails with the reason close
    // gave, since a late write error can show up only there. The lock stays
    // until the object ends.
    Result<void> closeWritten();

    // Removes the file, after a failure.
    void remove();

private:
    std::string name_;
    int fd_ = -1;     // the descriptor written through
    int lockFd_ = -1; // the same open file, holding the lock to the end
};

} // namespace gxt
