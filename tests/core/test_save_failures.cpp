#include "files/Files.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtFormat.h"

#include "support/FakeControls.h"
#include "support/GxtFixtures.h"
#include "support/SystemWords.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tavrendel {

using namespace fixtures;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// About 10 MB: 16 tables of 3000 keys, each with a text of 100 characters.
void fillLarge(ArchiveStore& store)
{
    store.setUpEmpty();
    for (int t = 1; t <= 16; ++t) {
        if (t > 1)
            store.addTable(makeName("T" + std::to_string(t)));
        for (int k = 1; k <= 3000; ++k)
            store.addKey(t, makeName("K" + std::to_string(k)), std::string(100, char('a' + (t + k) % 26)));
    }
}

std::string largeArchiveBytes()
{
    ArchiveStore store;
    fillLarge(store);
    return gxt::writeArchive(store);
}

// The names in the folder other than the archive's own.
std::vector<std::string> othersIn(const std::string& folder, const std::string& archive)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != archive)
            names.push_back(entry.path().filename().string());
    return names;
}

// ".tavrendel-" and a number, as a save names its temporary file.
bool isTemporaryName(const std::string& name)
{
    return name.size() > 11 && name.starts_with(".tavrendel-")
           && std::all_of(name.begin() + 11, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number by which the system knows a file in its volume: its inode
// number, or on Windows its file index. A link is itself, not its target.
std::uint64_t fileNumber(const std::string& name)
{
#ifdef _WIN32
    const HANDLE file = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!known)
        throw std::runtime_error("cannot look at " + name);
    return (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
#else
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0)
        throw std::runtime_error("cannot stat " + name);
    return info.st_ino;
#endif
}

// Names a new file of the folder as a save names its temporary file: with
// its own file number. Returns the name.
std::string addTemporary(const TempDir& dir, std::string_view bytes)
{
    const std::string made = dir.add("made", bytes);
    const std::string name = ".tavrendel-" + std::to_string(fileNumber(made));
    fs::rename(made, dir.file(name));
    return name;
}

#ifndef _WIN32
// A child process that runs `work` and ends with its result as the exit
// status. It says through a pipe when it starts, so that the parent can time
// from that moment. The child leaves by _exit: nothing of the parent's is
// cleaned up twice.
class Child {
public:
    template<typename Work>
    explicit Child(Work work)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::close(ready[0]);
            const char go = 1;
            const bool told = ::write(ready[1], &go, 1) == 1;
            ::_exit(told ? work() : 99);
        }
        ::close(ready[1]);
        char go = 0;
        const bool started = ::read(ready[0], &go, 1) == 1;
        ::close(ready[0]);
        if (!started)
            throw std::runtime_error("the child did not start");
        started_ = Clock::now();
    }

    Clock::time_point started() const { return started_; }
    void kill() { ::kill(pid_, SIGKILL); }
    // The wait status.
    int wait()
    {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }

private:
    pid_t pid_ = -1;
    Clock::time_point started_;
};

// Runs work in a child process and returns what it said, or why it could
// not say it.
std::string childSays(const std::function<std::string()>& work)
{
    int report[2];
    if (::pipe(report) != 0)
        throw std::runtime_error("pipe");
    Child child([&] {
        ::close(report[0]);
        const std::string said = work();
        return ::write(report[1], said.data(), said.size()) == ssize_t(said.size()) ? 0 : 97;
    });
    ::close(report[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, std::size_t(n));
    ::close(report[0]);
    const int status = child.wait();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child ended with status " + std::to_string(status) + " after saying: " + said;
    return said;
}

#endif

// The messages the editor showed, one a line.
std::string messagesOf(const Session& s)
{
    std::string said;
    for (const ScriptedDialogs::Shown& shown : s.dialogs.messages)
        said += shown.title + ": " + shown.prompt + "\n";
    return said;
}

#ifndef _WIN32
// Another user than root, for tests that root's rights would make
// meaningless: the child becomes this user. Nobody on Debian.
constexpr uid_t otherUser = 65534;
constexpr gid_t otherGroup = 65534;

bool becomeOtherUser()
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(otherGroup, otherGroup, otherGroup) == 0
           && ::setresuid(otherUser, otherUser, otherUser) == 0;
}

#endif

} // namespace

// A save killed at any moment leaves the named file holding exactly the old
// bytes or exactly the new ones. A killed save can leave its temporary file
// behind; it never stands in the way of a later save, which removes it.
TEST(SaveKilled, LeavesTheOldOrTheNewFileAndALaterSaveWorks)
{
#ifdef _WIN32
    GTEST_SKIP() << "the saves are killed in children made by fork";
#else
    TempDir dir;
    const std::string name = dir.file("a.gxt");
    const std::string oldBytes = workedExampleBytes;
    const std::string newBytes = largeArchiveBytes();
    const auto save = [&](const std::string& bytes) {
        return [&name, &bytes] { return tavrendel::replaceFile(name, bytes).ok() ? 0 : 1; };
    };
    writeBytes(name, oldBytes);

    // How long a whole save takes here, in a child process as in the trials,
    // from the child's start to its end: the kills are spread from the start
    // to half as long again.
    Clock::duration whole{};
    for (int i = 0; i < 3; ++i) {
        Child child(save(newBytes));
        const int status = child.wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        whole = std::max(whole, Clock::now() - child.started());
        if (const Result<void> saved = tavrendel::replaceFile(name, oldBytes); !saved)
            FAIL() << saved.error();
    }

    const int trials = 60;
    int keptOld = 0, tookNew = 0, killed = 0, leftTemporary = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const auto delay = whole * 3 / 2 * trial / trials;
        SCOPED_TRACE("killed " + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(delay).count())
                     + " us into the save");
        Child child(save(newBytes));
        std::this_thread::sleep_until(child.started() + delay);
        child.kill();
        const int status = child.wait();
        killed += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }

        const std::string bytes = readBytes(name);
        const bool old = bytes == oldBytes, isNew = bytes == newBytes;
        EXPECT_TRUE(old || isNew) << "the file holds " << bytes.size() << " other bytes";
        keptOld += old;
        tookNew += isNew;
        const std::vector<std::string> others = othersIn(dir.path(), "a.gxt");
        leftTemporary += !others.empty();
        for (const std::string& other : others)
            EXPECT_TRUE(isTemporaryName(other)) << other;

        // The next save works and takes what the killed one left with it.
        if (const Result<void> saved = tavrendel::replaceFile(name, oldBytes); !saved)
            FAIL() << saved.error();
        EXPECT_EQ(readBytes(name), oldBytes);
        EXPECT_EQ(othersIn(dir.path(), "a.gxt"), std::vector<std::string>{});
    }
    std::cout << "[ trials   ] " << trials << " kills over "
              << std::chrono::duration_cast<std::chrono::milliseconds>(whole * 3 / 2).count() << " ms: " << killed
              << " saves killed, " << keptOld << " left the old file, " << tookNew << " the new one, " << leftTemporary
              << " a temporary file\n";
    // Kills landed in the middle of the writing, before the rename.
    EXPECT_GT(keptOld, 0);
    EXPECT_GT(leftTemporary, 0);
#endif
}

// A save removes only what can be nothing but a leftover of an earlier save
// by the same user: a regular file of the user, with one link, whose name
// carries its own inode number, and that no save holds locked. Files of
// other names (whatever they look like), a name with another inode's
// number, a file with a second link, another user's file, and a folder or a
// link of a leftover's name are never touched.
TEST(SaveKilled, ALaterSaveRemovesOnlyLeftoversOfTheUsersOwnSaves)
{
    TempDir dir;
    const std::string name = dir.file("a.gxt");
    writeBytes(name, workedExampleBytes);
    const std::string held = addTemporary(dir, "being written");
    const std::string stray = addTemporary(dir, "left by a killed save");
    std::vector<std::string> untouched{".tavrendel-backup", ".tavrendel-Notes1", ".tavrendel-Stray1", ".tavrendel-1",
                                       "notes.txt"};
    for (const std::string& other : untouched)
        dir.add(other, "not ours");
    untouched.push_back(addTemporary(dir, "with a second link"));
    fs::create_hard_link(dir.file(untouched.back()), dir.file("second-link"));
    untouched.push_back("second-link");
#ifndef _WIN32
    if (::geteuid() == 0) {
        untouched.push_back(addTemporary(dir, "another user's"));
        ASSERT_EQ(::chown(dir.file(untouched.back()).c_str(), otherUser, otherGroup), 0);
    }
#endif
    fs::create_directory(dir.file("folder"));
    untouched.push_back(".tavrendel-" + std::to_string(fileNumber(dir.file("folder"))));
    fs::rename(dir.file("folder"), dir.file(untouched.back()));
    // Wine makes no symbolic links; Windows makes them only with a right
    // that users are not given by default.
    std::error_code noLink;
    fs::create_symlink(stray, dir.file("link"), noLink);
#ifndef _WIN32
    ASSERT_FALSE(noLink) << noLink.message();
#endif
    if (!noLink) {
        untouched.push_back(".tavrendel-" + std::to_string(fileNumber(dir.file("link"))));
        fs::rename(dir.file("link"), dir.file(untouched.back()));
    }

    // A save in progress holds its file locked on an open file of its own:
    // on Windows by a byte-range lock far past its end, which keeps no
    // reader out.
#ifdef _WIN32
    const HANDLE holder = CreateFileA(dir.file(held).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    OVERLAPPED farPastTheEnd{};
    farPastTheEnd.OffsetHigh = 0x40000000;
    ASSERT_TRUE(LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &farPastTheEnd));
#else
    const int holder = ::open(dir.file(held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
#endif
    if (const Result<void> saved = tavrendel::replaceFile(name, emptyArchiveBytes); !saved)
        FAIL() << saved.error();
    std::vector<std::string> expected = untouched;
    expected.push_back(held);
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> left = othersIn(dir.path(), "a.gxt");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(readBytes(dir.file(held)), "being written");
    EXPECT_EQ(readBytes(name), emptyArchiveBytes);

    // Once that save has ended, its file is a leftover too.
#ifdef _WIN32
    CloseHandle(holder);
#else
    ::close(holder);
#endif
    if (const Result<void> saved = tavrendel::replaceFile(name, workedExampleBytes); !saved)
        FAIL() << saved.error();
    expected.erase(std::find(expected.begin(), expected.end(), held));
    left = othersIn(dir.path(), "a.gxt");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected);
}

// A save refuses an existing file that the user may not write, with the
// system's reason, as cp does, although the folder would let it rename a new
// file over it: the user's own read-only file, and another user's. Root may
// write any file, so as root the child becomes another user first.
TEST(SaveRefused, AFileThatTheUserMayNotWrite)
{
    TempDir dir;
#ifdef _WIN32
    // Windows: the read-only attribute. (Another user's file is a matter of
    // its security, which only an administrator could set up here.)
    const std::string name = dir.add("read-only.gxt", workedExampleBytes);
    using enum fs::perms;
    fs::permissions(name, owner_write | group_write | others_write, fs::perm_options::remove);
    const std::uint64_t before = fileNumber(name);
    {
        Session s(name);
        s.store().setKeyText(1, 1, "changed");
        s.editor.Savegxt_Click();
        EXPECT_EQ(messagesOf(s), "Error: Cannot save " + name + ": " + systemwords::words(ERROR_ACCESS_DENIED) + "\n");
    }
    EXPECT_EQ(readBytes(name), workedExampleBytes);
    EXPECT_EQ(fileNumber(name), before);
    EXPECT_EQ(othersIn(dir.path(), "read-only.gxt"), std::vector<std::string>{});
    fs::permissions(name, owner_write, fs::perm_options::add); // so that it can be removed
#else
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const bool root = ::geteuid() == 0;
    const std::string readOnly = dir.add("read-only.gxt", workedExampleBytes);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    std::vector<std::string> names{readOnly};
    if (root) {
        ASSERT_EQ(::chown(readOnly.c_str(), otherUser, otherGroup), 0);
        names.push_back(dir.add("others.gxt", workedExampleBytes));
        ASSERT_EQ(::chmod(names.back().c_str(), 0644), 0);
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        struct stat before {};
        ASSERT_EQ(::stat(name.c_str(), &before), 0);
        const std::string said = childSays([&] {
            if (root && !becomeOtherUser())
                return std::string("cannot become another user");
            Session s(name);
            s.store().setKeyText(1, 1, "changed");
            s.editor.Savegxt_Click();
            return messagesOf(s);
        });
        EXPECT_EQ(said, "Error: Cannot save " + name + ": Permission denied\n");
        EXPECT_EQ(readBytes(name), workedExampleBytes);
        struct stat after {};
        ASSERT_EQ(::stat(name.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
    }
    EXPECT_EQ(othersIn(dir.path(), "").size(), names.size());
#endif
}

// An archive that needs more memory than the process may have is refused
// before the memory is taken, with the sizes: the editor says so and keeps
// its archive. The child may take 1 GiB of address space (RLIMIT_AS); the
// file, a sparse one of 1.5 GiB, is an archive whose 3000 keys point into
// one text of 400,000 characters, key k at its character k, which the
// store holds once for each key: 1.2 billion characters, within the
// reader's limit of 16 for each byte of the file.
TEST(LoadRefused, WhenMemoryRunsOut)
{
#if defined(_WIN32)
    GTEST_SKIP() << "the address space is limited by setrlimit in a child made by fork";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
    TempDir dir;
    std::string shared = "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(36000);
    for (int k = 1; k <= 3000; ++k)
        shared += le32(2 * (k - 1)) + N("K" + std::to_string(k));
    shared += "TDAT" + le32(800002) + text(std::string(400000, 'a'));
    const std::string big = dir.add("big.gxt", shared);
    fs::resize_file(big, std::uintmax_t(3) << 29);
    const std::string good = dir.add("good.gxt", workedExampleBytes);
    const std::string said = childSays([&] {
        Session s(good);
        rlimit space{};
        ::getrlimit(RLIMIT_AS, &space);
        space.rlim_cur = rlim_t(1) << 30;
        if (::setrlimit(RLIMIT_AS, &space) != 0)
            return std::string("cannot limit the address space");
        s.gxtFilename.value = big;
        s.editor.Loadgxt_Click();
        return messagesOf(s) + std::to_string(s.store().tableCount()) + " tables\n";
    });
    // 400,000 - (k - 1) characters for key k, and 5 bytes for each length.
    const std::string needs = "Error: Cannot open " + big + ": it needs " + std::to_string(1195501500 + 5 * 3000)
                              + " bytes of memory, and this process may take only ";
    EXPECT_EQ(said.substr(0, needs.size()), needs) << said;
    EXPECT_TRUE(said.ends_with(" more\n2 tables\n")) << said;
#endif
}

// A save whose writes fail part of the way, here at a file size limit (which
// holds for root as well; SIGXFSZ is ignored so that the write fails with
// EFBIG), reports "Cannot save ..." through the editor and leaves the old
// file as it was, with no temporary file. Each limit makes the writes fail at
// another place.
TEST(SaveOnAFullDisk, ReportsTheFailureAndLeavesTheOldFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "the writes are made to fail by a file size limit (setrlimit), which Windows has not";
#else
    TempDir dir;
    const std::string name = dir.file("a.gxt");
    writeBytes(name, workedExampleBytes);
    ::chmod(name.c_str(), 0640);
    struct stat before {};
    ASSERT_EQ(::stat(name.c_str(), &before), 0);
    const std::size_t size = largeArchiveBytes().size();

    for (const rlim_t limit : {rlim_t(0), rlim_t(4096), rlim_t(size / 2), rlim_t(size - 1)}) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        const std::string said = childSays([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit fileSize{};
            ::getrlimit(RLIMIT_FSIZE, &fileSize);
            fileSize.rlim_cur = limit;
            if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
                return std::string("cannot limit the file size");
            Session s(name);
            fillLarge(s.store());
            s.dialogs.messages.clear();
            s.editor.Savegxt_Click();
            return messagesOf(s);
        });

        EXPECT_EQ(said, "Error: Cannot save " + name + ": File too large\n");
        EXPECT_EQ(readBytes(name), workedExampleBytes);
        struct stat after {};
        ASSERT_EQ(::stat(name.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(othersIn(dir.path(), "a.gxt"), std::vector<std::string>{});
    }
#endif
}

} // namespace tavrendel
