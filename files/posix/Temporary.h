#pragma once

#include "files/Files.h"

#include <string>

#include <sys/stat.h>

namespace tavrendel {

// The temporary file that a save writes in the folder of the file it
// replaces before it renames it over that file, named ".tavrendel-" and its
// own inode number: ".tavrendel-1835021". It is made without a name where
// the file system allows it (O_TMPFILE) and given that name once locked, so
// that it never has another.
//
// A save that is killed part of the way leaves its temporary file behind.
// Such a file never stands in a later save's way, since every save makes a
// new name of its own, but it would pile up; so each save first removes the
// ones that no save is writing any more. It removes only what can be nothing
// but such a leftover: a regular file of the saving user, with one link,
// whose name carries its own inode number (which no file of the user's own
// comes to by chance), and that no save holds. To tell the last, a save
// holds its file locked (flock) from before it takes that name until this
// object ends, after the rename: a killed process's locks are gone with it,
// and a file that can be locked is one that nobody writes. Another user's
// file, and anything that cannot be looked at, opened or locked, is left
// alone.
class TemporaryFile {
public:
    TemporaryFile() = default;

    // Removes what killed saves left in the folder ("" for the current one,
    // else ending with '/'), then makes, locks and names a new file there.
    // Fails with the system's reason.
    Result<void> create(const std::string& folder);

    int descriptor() const { return int(fd_.native()); }
    const std::string& name() const { return name_; }

    // Closes the descriptor written through; fails with the reason close
    // gave, since a late write error can show up only there. The lock stays
    // until the object ends.
    Result<void> closeWritten();

    // Removes the file, after a failure.
    void remove();

    // The file's status now, from the descriptor that holds the lock: after
    // the rename, that of the file that took the name. All zeros when it
    // cannot be had.
    struct stat status() const;

private:
    std::string name_;
    FileHandle fd_;     // the descriptor written through
    FileHandle lockFd_; // the same open file, holding the lock to the end
};

} // namespace tavrendel
