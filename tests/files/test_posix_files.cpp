#include "files/Files.h"

#include "files/FilesContract.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrendel {

using filescontract::Reason;
namespace fs = std::filesystem;

namespace {

struct Posix {
    static std::string reason(Reason reason)
    {
        switch (reason) {
        case Reason::missing:
        case Reason::missingFolder: return std::strerror(ENOENT);
        case Reason::folder: return std::strerror(EISDIR);
        case Reason::notAFolder: return std::strerror(ENOTDIR);
        case Reason::notRegular: return "Not a regular file";
        }
        return {};
    }
    static bool makePipe(const std::string& name) { return ::mkfifo(name.c_str(), 0600) == 0; }
    static std::vector<fs::perms> keptModes()
    {
        using enum fs::perms;
        return {owner_read | owner_write, owner_read | owner_write | others_read, owner_all | group_read | group_exec,
                owner_read | owner_write | set_gid | group_read};
    }
};

bool isOpenInProcess(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// Sets the umask for one test and puts the old one back.
class UmaskFor {
public:
    explicit UmaskFor(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskFor() { ::umask(old_); }

private:
    mode_t old_;
};

// Lets this process write files of at most `bytes` bytes; a longer write
// fails with EFBIG, also for root. Puts the old limit back at the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace

namespace filescontract {
INSTANTIATE_TYPED_TEST_SUITE_P(Posix, FilesContract, Posix);
} // namespace filescontract

TEST(PosixFiles, AHandleClosesItsDescriptorOnceWhereverItMoves)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const int readEnd = ends[0];
    const int writeEnd = ends[1];
    {
        tavrendel::FileHandle first(readEnd);
        tavrendel::FileHandle second(std::move(first));
        EXPECT_FALSE(first.isOpen());
        EXPECT_EQ(second.native(), readEnd);

        tavrendel::FileHandle third(writeEnd);
        // Taking another descriptor closes the one it held.
        third = std::move(second);
        EXPECT_FALSE(isOpenInProcess(writeEnd));
        EXPECT_TRUE(isOpenInProcess(readEnd));

        const auto given = third.release();
        EXPECT_EQ(given, readEnd);
        EXPECT_FALSE(third.isOpen());
        EXPECT_TRUE(isOpenInProcess(readEnd));
        third = tavrendel::FileHandle(given);
    }
    EXPECT_FALSE(isOpenInProcess(readEnd));
}

// A name of a descriptor that the process has open is written through as
// it is, and stays open; a pipe that nobody reads takes a first piece, and
// the next write fails with the system's reason. Such a name is never
// replaced.
TEST(PosixFiles, ADescriptorsNameIsAStreamThatStaysOpen)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    const tavrendel::FileHandle readEnd(ends[0]);
    const tavrendel::FileHandle writeEnd(ends[1]);
    for (const std::string& name : {"/dev/fd/" + std::to_string(ends[1]), "/proc/self/fd/" + std::to_string(ends[1])}) {
        SCOPED_TRACE(name);
        auto stream = tavrendel::OutputStream::open(name);
        ASSERT_TRUE(stream.ok() && *stream);
        EXPECT_FALSE((*stream)->isStandardOutput());
        ASSERT_TRUE((*stream)->write("abc").ok());
        ASSERT_TRUE((*stream)->close().ok());
        EXPECT_TRUE(isOpenInProcess(ends[1]));
        char got[3];
        ASSERT_EQ(::read(ends[0], got, 3), 3);
        EXPECT_EQ(std::string(got, 3), "abc");
        EXPECT_EQ(tavrendel::replaceFile(name, "x").error(),
                  "it names a descriptor that the program has open, not a file");
    }
    {
        // Ending without close leaves it open too.
        const auto unclosed = tavrendel::OutputStream::open("/dev/fd/" + std::to_string(ends[1]));
        ASSERT_TRUE(unclosed.ok() && *unclosed);
    }
    EXPECT_TRUE(isOpenInProcess(ends[1]));
    auto stream = tavrendel::OutputStream::open("/dev/fd/" + std::to_string(ends[1]));
    const Result<void> full = (*stream)->write(std::string(1 << 20, 'x'));
    EXPECT_EQ(full.error(), std::strerror(EAGAIN));

    auto standardOutput = tavrendel::OutputStream::open("/dev/stdout");
    ASSERT_TRUE(standardOutput.ok() && *standardOutput);
    EXPECT_TRUE((*standardOutput)->isStandardOutput());
    ASSERT_TRUE((*standardOutput)->close().ok());
    EXPECT_TRUE(isOpenInProcess(STDOUT_FILENO));

    auto device = tavrendel::OutputStream::open("/dev/null");
    ASSERT_TRUE(device.ok() && *device);
    EXPECT_TRUE((*device)->write("gone").ok());
    EXPECT_TRUE((*device)->close().ok());
}

TEST(PosixFiles, ANewFileHasThePermissionsThatTheUmaskLeaves)
{
    TempDir dir;
    const UmaskFor mask(027);
    const std::string name = dir.file("new.gxt");
    ASSERT_TRUE(tavrendel::replaceFile(name, "new").ok());
    struct stat info {};
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A write that fails part of the way (here at the file size limit, which
// holds for root as well) fails with the system's reason and leaves the old
// file whole and no temporary file behind.
TEST(PosixFiles, AFailedWriteGivesTheSystemsReason)
{
    TempDir dir;
    const std::string name = dir.add("a.gxt", "old");
    Result<void> refused;
    {
        const FileSizeLimit limit(100);
        refused = tavrendel::replaceFile(name, std::string(1000, 'n'));
    }
    EXPECT_EQ(refused.error(), "File too large");
    EXPECT_EQ(refused.failure().kind, Failure::Kind::system);
    EXPECT_EQ(readBytes(name), "old");
    EXPECT_EQ(filescontract::namesIn(dir.path()), std::vector<std::string>{"a.gxt"});
}

} // namespace tavrendel
