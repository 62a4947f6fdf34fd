/*
 * Tests that posix::Descriptor owns one file descriptor. Moving it passes that ownership on,
 * assigning over it closes the descriptor it held, and release hands the descriptor back without
 * closing it. The destructor closes whatever is still held. writeAll and readSome are then checked
 * against a memory file and a pipe.
 */
#include "archive/Descriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

bool isOpenInProcess(int fd)
{
    // F_GETFD fails on a descriptor that is not open, so -1 means it was closed.
    return ::fcntl(fd, F_GETFD) != -1;
}

} // namespace

TEST(Descriptor, ClosesEachDescriptorOnceWhereverItMoves)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const int readEnd = ends[0];
    const int writeEnd = ends[1];
    {
        posix::Descriptor first(readEnd);
        posix::Descriptor second(std::move(first));
        EXPECT_FALSE(first.isOpen());
        EXPECT_EQ(second.get(), readEnd);

        posix::Descriptor third(writeEnd);
        // Taking another descriptor closes the one it held.
        third = std::move(second);
        EXPECT_FALSE(isOpenInProcess(writeEnd));
        EXPECT_TRUE(isOpenInProcess(readEnd));

        const int given = third.release();
        EXPECT_EQ(given, readEnd);
        EXPECT_FALSE(third.isOpen());
        EXPECT_TRUE(isOpenInProcess(readEnd));
        // Taking the released descriptor back lets the end of the scope prove that the destructor
        // closes it.
        third = posix::Descriptor(given);
    }
    EXPECT_FALSE(isOpenInProcess(readEnd));
}

TEST(Descriptor, WritesAllBytesAndReportsAFailedWrite)
{
    const std::string bytes(1 << 20, 'x');
    const posix::Descriptor file(::memfd_create("descriptor-test", MFD_CLOEXEC));
    ASSERT_TRUE(file.isOpen());
    ASSERT_TRUE(posix::writeAll(file.get(), bytes));
    // Writing leaves the offset at the end, so the reads must start again from 0.
    ASSERT_EQ(::lseek(file.get(), 0, SEEK_SET), 0);
    std::string read;
    char buffer[4096];
    for (ssize_t n; (n = posix::readSome(file.get(), buffer, sizeof buffer)) > 0;)
        read.append(buffer, std::size_t(n));
    EXPECT_EQ(read, bytes);

    // A pipe that nobody reads takes a first piece, short of the whole; the
    // next write fails, with the system's reason.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    const posix::Descriptor readEnd(ends[0]);
    const posix::Descriptor writeEnd(ends[1]);
    // A pipe holds less than 1 MiB by default, and with O_NONBLOCK a full pipe fails with EAGAIN
    // instead of blocking.
    EXPECT_FALSE(posix::writeAll(writeEnd.get(), bytes));
    EXPECT_EQ(errno, EAGAIN);
    const ssize_t held = ::read(readEnd.get(), buffer, sizeof buffer);
    // A full buffer is readable, so the first piece was written before writeAll gave up.
    EXPECT_EQ(held, ssize_t(sizeof buffer));
}
