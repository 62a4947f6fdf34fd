#include "files/windows/System.h"

#include <atomic>

namespace tavrendel {

Result<std::optional<OutputStream>> OutputStream::open(const std::string& name)
{
    // A device (NUL, CON, a port) or a pipe (\\.\pipe\NAME) is written as it
    // is; any other name is a file to replace.
    const Result<std::optional<FileStatus>> status = statusOf(name);
    if (!status || !*status || (*status)->kind != FileKind::stream)
        return std::optional<OutputStream>();
    FileHandle stream = owning(CreateFileW(toUtf16(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
    if (!stream.isOpen())
        return systemError(GetLastError());
    const FileHandle::Native native = stream.native();
    return std::optional<OutputStream>(OutputStream(native, std::move(stream)));
}

bool OutputStream::isStandardOutput() const
{
    return !opened_.isOpen() && reinterpret_cast<HANDLE>(stream_) == GetStdHandle(STD_OUTPUT_HANDLE);
}

Result<void> OutputStream::write(std::string_view bytes)
{
    return writeAll(reinterpret_cast<HANDLE>(stream_), bytes);
}

Result<void> OutputStream::close()
{
    return opened_.close();
}

// Windows has no file in memory that opens by a name. A memory file is a
// temporary file in the user's temporary folder instead, which the system
// keeps in its cache where it can (FILE_ATTRIBUTE_TEMPORARY), deleted when
// the object ends. Not by FILE_FLAG_DELETE_ON_CLOSE: a file opened so opens
// again only for those who share its deletion (FILE_SHARE_DELETE), and the
// library that opens it by name (through the C library's fopen) does not.
// A program killed before the object ends leaves the file behind, in the
// temporary folder, as any program's temporary file.
Result<MemoryFile> MemoryFile::create()
{
    static std::atomic<unsigned> count{0};
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(DWORD(std::size(folder)), folder);
    if (length == 0 || length > MAX_PATH)
        return systemError(GetLastError());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = std::wstring(folder) + L"tavrendel-" + std::to_wstring(GetCurrentProcessId()) + L"-"
                                  + std::to_wstring(count++) + L".tmp";
        FileHandle file =
            owning(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr));
        if (file.isOpen())
            return MemoryFile(std::move(file), toUtf8(name));
        if (GetLastError() != ERROR_FILE_EXISTS)
            return systemError(GetLastError());
    }
    return systemError(ERROR_FILE_EXISTS);
}

MemoryFile::~MemoryFile()
{
    // A moved-from object holds no file.
    if (handle_.isOpen()) {
        handle_.close();
        DeleteFileW(toUtf16(name_).c_str());
    }
}

Result<void> MemoryFile::write(std::string_view bytes)
{
    return writeAll(handleOf(handle_), bytes);
}

Result<std::string> MemoryFile::readAll()
{
    // What was written under the name went through a handle of its own, so
    // the bytes are read from the start, whatever this one's place.
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handleOf(handle_), &size))
        return systemError(GetLastError());
    std::string bytes;
    try {
        bytes.resize(std::size_t(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
    for (std::size_t done = 0; done < bytes.size();) {
        OVERLAPPED at{};
        at.Offset = DWORD(done & 0xFFFFFFFF);
        at.OffsetHigh = DWORD(std::uint64_t(done) >> 32);
        DWORD got = 0;
        if (!ReadFile(handleOf(handle_), bytes.data() + done,
                      DWORD(std::min<std::size_t>(bytes.size() - done, 1 << 30)), &got, &at))
            return systemError(GetLastError());
        if (got == 0)
            return systemError(ERROR_HANDLE_EOF);
        done += got;
    }
    return bytes;
}

} // namespace tavrendel
