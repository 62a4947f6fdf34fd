/*
 * Implements, on Windows, the move-only ownership of a FileHandle, the conversion of names between
 * UTF-8 and UTF-16, and the conversion of a system error code into a one-line Failure. It also
 * reads an open handle's kind and stamp and writes a whole buffer through a handle. Every call
 * that fails returns systemError with the thread's last error, so other code sees only these
 * Failures.
 */
#include "files/windows/System.h"

#include <cstring>
#include <utility>

namespace tavrendel {

FileHandle::FileHandle(FileHandle&& other) noexcept : native_(other.release()) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this check a self-move would close the handle and then keep it as its own, already
    // closed.
    if (this != &other) {
        if (isOpen())
            CloseHandle(handleOf(*this));
        native_ = other.release();
    }
    return *this;
}

FileHandle::~FileHandle()
{
    if (isOpen())
        CloseHandle(handleOf(*this));
}

FileHandle::Native FileHandle::release()
{
    return std::exchange(native_, none);
}

Result<void> FileHandle::close()
{
    if (!isOpen())
        return {};
    // The handle is released before it is closed, so the object is empty even when CloseHandle
    // fails, and the destructor never closes it a second time.
    const HANDLE handle = reinterpret_cast<HANDLE>(release());
    if (!CloseHandle(handle))
        return systemError(GetLastError());
    return {};
}

Failure outOfMemory()
{
    return systemError(ERROR_NOT_ENOUGH_MEMORY);
}

std::wstring toUtf16(std::string_view utf8)
{
    // An empty input would make the conversion call fail, so it is answered here.
    if (utf8.empty())
        return {};
    // The first call only measures; the second fills a string of exactly that length.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

std::string toUtf8(std::wstring_view utf16)
{
    if (utf16.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

Failure systemError(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? toUtf8(std::wstring_view(text, length)) : std::string();
    LocalFree(text);
    // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
    // is denied".
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    if (!reason.empty() && reason.back() == '.')
        reason.pop_back();
    // A code without a message still gives a reason: "Error " and its number.
    if (reason.empty())
        reason = "Error " + std::to_string(error);
    return Failure::ofSystem(reason);
}

Failure isADirectory()
{
    return Failure::ofSystem("Is a directory");
}

Failure notARegularFile()
{
    return Failure::ofSystem("Not a regular file");
}

Result<FileStatus> statusOfHandle(HANDLE handle)
{
    FileStatus status;
    const DWORD type = GetFileType(handle);
    // Character devices and pipes count as streams and get no stamp.
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
        status.kind = FileKind::stream;
        return status;
    }
    if (type != FILE_TYPE_DISK) {
        status.kind = FileKind::other;
        return status;
    }
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO times;
    if (!GetFileInformationByHandle(handle, &info)
        || !GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
        return systemError(GetLastError());
    // Windows counts time in 100 ns steps.
    status.kind = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::folder : FileKind::regular;
    // The file index joins its two halves: high 1 and low 2 give 4294967298. Both times become
    // nanoseconds.
    status.stamp = {info.dwVolumeSerialNumber, (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                    (std::int64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                    std::int64_t(times.LastWriteTime.QuadPart) * 100, std::int64_t(times.ChangeTime.QuadPart) * 100};
    return status;
}

Result<void> refuseUnlessRegular(const FileStatus& status)
{
    if (status.kind == FileKind::regular)
        return {};
    if (status.kind == FileKind::folder)
        return isADirectory();
    return notARegularFile();
}

Result<void> writeAll(HANDLE handle, std::string_view bytes)
{
    while (!bytes.empty()) {
        // Each write takes at most 2^30 bytes, so the count fits a DWORD.
        const DWORD piece = DWORD(std::min<std::size_t>(bytes.size(), 1 << 30));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), piece, &written, nullptr))
            return systemError(GetLastError());
        // A write that moves nothing ends the loop with an error, so it cannot spin forever.
        if (written == 0)
            return systemError(ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
    return {};
}

} // namespace tavrendel
