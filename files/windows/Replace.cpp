#include "files/windows/System.h"

#include <charconv>
#include <new>
#include <optional>
#include <vector>

// Save's replacement of a file on Windows: the new file is written in the
// same folder, flushed, and put in the old one's place in one step:
// ReplaceFileW over an existing file, which keeps its attributes (read-only
// among them), its security and its creation time; MoveFileExW with
// write-through for a new one.
//
// The new file is named ".tavrendel-" and its own file index while it is
// written, and held by a byte-range lock (LockFileEx) far past its end,
// which keeps nobody from reading it. A save that was killed leaves its file
// behind, unlocked: each save first removes the files of the folder that
// can be nothing but such a leftover (a regular file with one link, whose
// name carries its own file index) and that it can lock, and only those.
namespace tavrendel {

namespace {

constexpr wchar_t prefix[] = L".tavrendel-";
constexpr std::size_t prefixLength = sizeof prefix / sizeof *prefix - 1;
// Far past the end of any file: the lock keeps no reader out.
constexpr DWORD lockOffsetHigh = 0x40000000;

bool lockExclusively(HANDLE file)
{
    OVERLAPPED at{};
    at.OffsetHigh = lockOffsetHigh;
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

// The file index that a temporary file's name carries, in decimal without a
// leading 0; nothing for any other name.
std::optional<std::uint64_t> stampedIndex(std::wstring_view name)
{
    if (name.substr(0, prefixLength) != prefix)
        return std::nullopt;
    std::string digits;
    for (const wchar_t c : name.substr(prefixLength)) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        digits += char(c);
    }
    if (digits.empty() || digits.size() > 20 || digits[0] == '0')
        return std::nullopt;
    std::uint64_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return index;
}

std::uint64_t indexOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    return (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// Removes the leftovers of killed saves in the folder ("" or ending with a
// separator). Whatever cannot be opened or locked is left alone.
void removeStrayTemporaries(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::optional<std::uint64_t> stamped = stampedIndex(found.cFileName);
        if (!stamped || found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const FileHandle file = owning(CreateFileW((folder + found.cFileName).c_str(), GENERIC_READ | DELETE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info;
        if (!file.isOpen() || !GetFileInformationByHandle(handleOf(file), &info))
            continue;
        if (indexOf(info) != *stamped || info.nNumberOfLinks != 1 || GetFileType(handleOf(file)) != FILE_TYPE_DISK)
            continue;
        if (!lockExclusively(handleOf(file)))
            continue; // a save is writing it
        FILE_DISPOSITION_INFO gone{TRUE};
        SetFileInformationByHandle(handleOf(file), FileDispositionInfo, &gone, sizeof gone);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Renames the open file within its folder.
bool rename(HANDLE file, const std::wstring& name)
{
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = DWORD(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), info->FileName);
    return SetFileInformationByHandle(file, FileRenameInfo, info, DWORD(buffer.size()));
}

// The new file of a save, made in the folder, locked and named.
class TemporaryFile {
public:
    ~TemporaryFile() { remove(); }

    Result<void> create(const std::wstring& folder)
    {
        removeStrayTemporaries(folder);
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            const std::wstring provisional = folder + prefix + L"new-" + std::to_wstring(GetCurrentProcessId()) + L"-"
                                             + std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
            file_ = owning(CreateFileW(provisional.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file_.isOpen())
                break;
            if (GetLastError() != ERROR_FILE_EXISTS)
                return systemError(GetLastError());
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (!file_.isOpen() || !GetFileInformationByHandle(handleOf(file_), &info) || !lockExclusively(handleOf(file_)))
            return fail();
        name_ = folder + prefix + std::to_wstring(indexOf(info));
        if (!rename(handleOf(file_), name_))
            return fail();
        return {};
    }

    HANDLE handle() const { return handleOf(file_); }
    const std::wstring& name() const { return name_; }

    // Flushes it and closes it, before it takes the file's name. The lock
    // goes with the handle.
    Result<void> finish()
    {
        if (!FlushFileBuffers(handleOf(file_)))
            return fail();
        return file_.close();
    }
    // The new file took the name: nothing to remove.
    void keep() { name_.clear(); }

    // Removes the file, after a failure.
    void remove()
    {
        if (file_.isOpen()) {
            FILE_DISPOSITION_INFO gone{TRUE};
            SetFileInformationByHandle(handleOf(file_), FileDispositionInfo, &gone, sizeof gone);
            (void)file_.close();
        } else if (!name_.empty()) {
            DeleteFileW(name_.c_str());
        }
        name_.clear();
    }

private:
    Failure fail()
    {
        const Failure failure = systemError(GetLastError());
        remove();
        return failure;
    }

    FileHandle file_;
    std::wstring name_;
};

// The name with its links followed: the final path of what it stands for,
// or the name itself when there is nothing there yet.
Result<std::wstring> followLinks(const std::wstring& name, bool& exists)
{
    const FileHandle target =
        owning(CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    exists = target.isOpen();
    if (!exists) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return name;
        return systemError(error);
    }
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handleOf(target), path.data(), DWORD(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return systemError(GetLastError());
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
}

std::wstring folderOf(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"\\/:");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

// Refuses a file that the user may not write, or that another program has
// open and does not let be written, with the system's reason, before
// anything is written: the replacement itself would not say why.
Result<void> refuseUnlessWritable(const std::wstring& target)
{
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && attributes & FILE_ATTRIBUTE_READONLY)
        return systemError(ERROR_ACCESS_DENIED);
    const FileHandle probe =
        owning(CreateFileW(target.c_str(), GENERIC_WRITE | DELETE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!probe.isOpen())
        return systemError(GetLastError());
    return {};
}

} // namespace

Result<void> replaceFile(const std::string& fileName, const std::function<bool(const ByteSink&)>& produce,
                         FileStamp* written)
{
    // A folder, a device or a pipe is no file to replace.
    const Result<std::optional<FileStatus>> status = statusOf(fileName);
    if (!status)
        return status.failure();
    if (*status) {
        if (Result<void> regular = refuseUnlessRegular(**status); !regular)
            return regular;
    }
    bool exists = false;
    const Result<std::wstring> followed = followLinks(toUtf16(fileName), exists);
    if (!followed)
        return followed.failure();
    const std::wstring& target = *followed;
    if (exists) {
        if (Result<void> writable = refuseUnlessWritable(target); !writable)
            return writable;
    }

    TemporaryFile temporary;
    if (Result<void> created = temporary.create(folderOf(target)); !created)
        return created;
    try {
        Failure failure;
        const bool produced = produce([&](std::string_view piece) {
            Result<void> wrote = writeAll(temporary.handle(), piece);
            if (!wrote)
                failure = wrote.failure();
            return wrote.ok();
        });
        if (!produced)
            return failure.message.empty() ? systemError(ERROR_WRITE_FAULT) : failure;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
    if (Result<void> finished = temporary.finish(); !finished)
        return finished;
    const bool replaced = exists ? ReplaceFileW(target.c_str(), temporary.name().c_str(), nullptr, 0, nullptr, nullptr)
                                 : MoveFileExW(temporary.name().c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!replaced)
        return systemError(GetLastError());
    temporary.keep();
    if (written) {
        if (const std::optional<FileStamp> stamp = stampOf(toUtf8(target)))
            *written = *stamp;
    }
    return {};
}

} // namespace tavrendel
