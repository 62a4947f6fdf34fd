#include "files/posix/Names.h"
#include "files/posix/System.h"
#include "files/posix/Temporary.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Replacing a file, as Save does. Where Qt may be used, QSaveFile does what
// replaceFile does (temporary file, flush, rename). The core links no Qt,
// so that the command-line tool, the tests and the fuzzer need none; hence
// this small POSIX replacement, which also keeps the file's owner and
// permissions, follows symbolic links and clears away the temporary files
// of killed saves.
namespace tavrendel {

namespace {

// How many written bytes are handed to the disk at once while a file is
// being written.
[[maybe_unused]] constexpr off_t handedAtOnce = off_t(4) << 20;

mode_t currentUmask()
{
    // Linux tells the umask in /proc/self/status. Elsewhere it can only be
    // read by setting it, and a file that another thread (the window's
    // toolkit has some) created in that instant would take the mask set.
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return mode_t(mask & 0777);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

namespace {

// An existing file is written only by a user who may write it, whatever
// the folder allows: renaming over it would otherwise replace a file that
// is read-only or someone else's. The effective IDs decide, as for open.
Result<void> refuseUnlessWritable(const std::string& target)
{
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return systemError(errno);
    return {};
}

// Whether the system refuses to give a file those IDs: EPERM for a user who
// may not, EINVAL for IDs that it cannot map (a file of an unmapped user,
// seen from a user namespace).
bool refusedIds(int errorNumber)
{
    return errorNumber == EPERM || errorNumber == EINVAL;
}

// Gives the new file the old one's owner and group where the system
// allows it, else at least the group (a member of it may give a file to
// it), else the file stays the saving user's, as a copy made with cp would.
// Such a refusal loses nothing, so the save goes on; any other error of
// fchown fails it. chown comes before chmod, since it may clear set-id bits
// that chmod restores.
Result<void> keepOwner(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) == 0)
        return {};
    if (refusedIds(errno) && ::fchown(fd, uid_t(-1), old.st_gid) == 0)
        return {};
    if (refusedIds(errno))
        return {};
    return systemError(errno);
}

} // namespace

Result<void> replaceFile(const std::string& fileName, const std::function<bool(const ByteSink&)>& produce,
                         FileStamp* written)
{
    if (descriptorNamed(fileName))
        return Failure::ofSystem("it names a descriptor that the program has open, not a file");
    const Result<std::string> followed = followLinks(fileName);
    if (!followed)
        return followed.failure();
    const std::string& target = *followed;

    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return systemError(errno);
    if (exists) {
        if (Result<void> regular = refuseUnlessRegular(old); !regular)
            return regular;
        if (Result<void> writable = refuseUnlessWritable(target); !writable)
            return writable;
    }
    const mode_t mode = exists ? old.st_mode & 07777 : 0666 & ~currentUmask();

    // The new archive goes to a temporary file in the same folder, so that
    // the final rename replaces the old file in one step and never crosses
    // file systems.
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    TemporaryFile temporary;
    if (Result<void> created = temporary.create(folder); !created)
        return created;

    const auto abandon = [&](Failure failure) -> Result<void> {
        temporary.remove();
        return failure;
    };
    const int fd = temporary.descriptor();
    try {
        // The written bytes are handed to the disk a few MiB at a time, where
        // the system allows it, so that the disk writes while the rest is
        // made and the fsync below waits only for the last of them. (Handed
        // over in smaller pieces, they cost more of the processor than the
        // waiting they save.)
        off_t inFile = 0, handed = 0;
        const auto writePiece = [fd, &inFile, &handed](std::string_view piece) {
            if (!writeAll(fd, piece))
                return false;
            inFile += off_t(piece.size());
#if defined(SYNC_FILE_RANGE_WRITE)
            // Advice only: a file system that cannot start it early writes
            // everything at the fsync.
            if (inFile - handed >= handedAtOnce) {
                (void)::sync_file_range(fd, handed, inFile - handed, SYNC_FILE_RANGE_WRITE);
                handed = inFile;
            }
#endif
            return true;
        };
        if (!produce(writePiece))
            return abandon(systemError(errno));
    } catch (const std::bad_alloc&) {
        return abandon(outOfMemory());
    }
    if (exists) {
        if (Result<void> owned = keepOwner(fd, old); !owned)
            return abandon(owned.failure());
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return abandon(systemError(errno));
    if (Result<void> closed = temporary.closeWritten(); !closed)
        return abandon(closed.failure());
    if (::rename(temporary.name().c_str(), target.c_str()) != 0)
        return abandon(systemError(errno));
    if (written)
        *written = stampFrom(temporary.status());

    // Makes the rename itself durable. The new file is in place by now, so a
    // folder that cannot be synced (some file systems refuse) is no failure.
    const FileHandle folderHandle(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderHandle.isOpen())
        (void)::fsync(descriptorOf(folderHandle));
    return {};
}

} // namespace tavrendel
