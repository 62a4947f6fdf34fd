#include "files/windows/System.h"

#include <algorithm>
#include <utility>

namespace tavrendel {

namespace {

bool isMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

// Opens what the name stands for, through its links, to look at it only:
// any file another program has open, a folder, a device.
HANDLE openToLookAt(const std::string& fileName)
{
    return CreateFileW(toUtf16(fileName).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

Result<std::optional<FileStatus>> statusOf(const std::string& fileName)
{
    const FileHandle file = owning(openToLookAt(fileName));
    if (!file.isOpen()) {
        const DWORD error = GetLastError();
        if (isMissing(error))
            return std::optional<FileStatus>();
        return systemError(error);
    }
    Result<FileStatus> status = statusOfHandle(handleOf(file));
    if (!status)
        return status.failure();
    return std::optional<FileStatus>(*status);
}

std::optional<FileStamp> stampOf(const std::string& fileName)
{
    const Result<std::optional<FileStatus>> status = statusOf(fileName);
    if (!status || !*status || (*status)->kind != FileKind::regular)
        return std::nullopt;
    return (*status)->stamp;
}

InputFile::InputFile(FileHandle handle, std::size_t size, const FileStamp& stamp)
    : handle_(std::move(handle))
    , size_(size)
    , stamp_(stamp)
{
}

Result<InputFile> InputFile::open(const std::string& fileName)
{
    // Read-only, never created; shared with the programs that have the file
    // open as long as they let it be read. A folder opens too (with backup
    // semantics), so that it is refused as one.
    FileHandle file = owning(CreateFileW(toUtf16(fileName).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.isOpen())
        return systemError(GetLastError());
    const Result<FileStatus> status = statusOfHandle(handleOf(file));
    if (!status)
        return status.failure();
    if (Result<void> regular = refuseUnlessRegular(*status); !regular)
        return regular.failure();
    return InputFile(std::move(file), std::size_t(std::max<std::int64_t>(status->stamp.size, 0)), status->stamp);
}

Result<std::size_t> InputFile::read(char* into, std::size_t room)
{
    DWORD got = 0;
    if (!ReadFile(handleOf(handle_), into, DWORD(std::min<std::size_t>(room, 1 << 30)), &got, nullptr))
        return systemError(GetLastError());
    return std::size_t(got);
}

Result<std::size_t> InputFile::readAt(std::int64_t pos, char* into, std::size_t room)
{
    // A read at a place moves a handle's place too: it is put back after.
    LARGE_INTEGER zero{};
    LARGE_INTEGER place{};
    if (!SetFilePointerEx(handleOf(handle_), zero, &place, FILE_CURRENT))
        return systemError(GetLastError());
    OVERLAPPED at{};
    at.Offset = DWORD(std::uint64_t(pos) & 0xFFFFFFFF);
    at.OffsetHigh = DWORD(std::uint64_t(pos) >> 32);
    DWORD got = 0;
    const bool read = ReadFile(handleOf(handle_), into, DWORD(std::min<std::size_t>(room, 1 << 30)), &got, &at);
    const DWORD error = GetLastError();
    SetFilePointerEx(handleOf(handle_), place, nullptr, FILE_BEGIN);
    if (!read && error != ERROR_HANDLE_EOF)
        return systemError(error);
    return std::size_t(read ? got : 0);
}

Result<std::size_t> readStandardInput(char* into, std::size_t room)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return std::size_t(0);
    DWORD got = 0;
    if (!ReadFile(input, into, DWORD(std::min<std::size_t>(room, 1 << 30)), &got, nullptr)) {
        // The writer of a pipe has closed it: the end of the input.
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
            return std::size_t(0);
        return systemError(error);
    }
    return std::size_t(got);
}

std::string homeFolder()
{
    // The user's profile folder, as the shell takes it.
    wchar_t folder[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", folder, DWORD(std::size(folder)));
    if (length == 0 || length >= std::size(folder))
        return {};
    return toUtf8(std::wstring_view(folder, length));
}

} // namespace tavrendel

namespace tavrendel {

std::optional<InputFile> InputFile::standardInput()
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE || GetFileType(input) != FILE_TYPE_DISK)
        return std::nullopt;
    LARGE_INTEGER zero{};
    LARGE_INTEGER place{};
    if (!SetFilePointerEx(input, zero, &place, FILE_CURRENT) || place.QuadPart != 0)
        return std::nullopt;
    // A handle of its own, so that standard input stays open when this file
    // is closed.
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return std::nullopt;
    FileHandle file = owning(copy);
    const Result<FileStatus> status = statusOfHandle(copy);
    if (!status || status->kind != FileKind::regular)
        return std::nullopt;
    return InputFile(std::move(file), std::size_t(std::max<std::int64_t>(status->stamp.size, 0)), status->stamp);
}

std::string InputFile::name() const
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handleOf(handle_), path.data(), DWORD(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return toUtf8(path);
        }
        path.resize(length + 1);
    }
}

Result<MappedBytes> InputFile::map() const
{
    if (size_ == 0)
        return MappedBytes();
    const HANDLE mapping = CreateFileMappingW(handleOf(handle_), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr)
        return systemError(GetLastError());
    // The view keeps the mapping for as long as it lives.
    void* const at = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size_);
    const DWORD error = GetLastError();
    CloseHandle(mapping);
    if (at == nullptr)
        return systemError(error);
    return MappedBytes(at, size_);
}

void MappedBytes::release() noexcept
{
    if (at_)
        UnmapViewOfFile(at_);
}

} // namespace tavrendel
