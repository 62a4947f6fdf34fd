#include "files/windows/System.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace tavrendel {

Result<std::optional<OutputStream>> OutputStream::open(const std::string& name)
{
    // A device (NUL, CON, a port) or a pipe (\\.\pipe\NAME) is written as it
    // is; any other name is a file to replace.
    const Result<std::optional<FileStatus>> status = statusOf(name);
    if (!status || !*status || (*status)->kind != FileKind::stream)
        return std::optional<OutputStream>();
    FileHandle stream = owning(CreateFileW(wideName(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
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

namespace {

// Windows has no file in memory that opens by a name. A memory file is a
// temporary file in the user's temporary folder instead, which the system
// keeps in its cache where it can (FILE_ATTRIBUTE_TEMPORARY); the library
// that opens it by name must be able to, so it is not deleted on its close
// but when the program ends.
class TemporaryNames {
public:
    ~TemporaryNames()
    {
        for (const std::wstring& name : names_)
            DeleteFileW(name.c_str());
    }
    void add(std::wstring name)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        names_.push_back(std::move(name));
    }

private:
    std::mutex mutex_;
    std::vector<std::wstring> names_;
};

TemporaryNames& temporaryNames()
{
    static TemporaryNames names;
    return names;
}

} // namespace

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
        if (file.isOpen()) {
            temporaryNames().add(name);
            return MemoryFile(std::move(file), utf8Name(name));
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            return systemError(GetLastError());
    }
    return systemError(ERROR_FILE_EXISTS);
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
