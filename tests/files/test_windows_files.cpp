#include "files/Files.h"

#include "files/FilesContract.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

namespace tavrendel {

using filescontract::Reason;
namespace fs = std::filesystem;

namespace {

// The system's words for an error, as the implementation gives them.
std::string words(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide(text, length);
    LocalFree(text);
    while (!wide.empty()
           && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' || wide.back() == L'.'))
        wide.pop_back();
    std::string utf8(wide.size() * 3, '\0');
    utf8.resize(std::size_t(WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(),
                                                int(utf8.size()), nullptr, nullptr)));
    return utf8;
}

struct Windows {
    static std::string reason(Reason reason)
    {
        switch (reason) {
        case Reason::missing: return words(ERROR_FILE_NOT_FOUND);
        case Reason::missingFolder: return words(ERROR_PATH_NOT_FOUND);
        case Reason::folder: return "Is a directory";
        case Reason::notAFolder: return words(ERROR_PATH_NOT_FOUND);
        case Reason::notRegular: return "Not a regular file";
        }
        return {};
    }
    static bool makePipe(const std::string&) { return false; }
    // Windows keeps one bit of a mode, the read-only attribute, and a
    // read-only file is not replaced: the mode of a writable file.
    static std::vector<fs::perms> keptModes()
    {
        using enum fs::perms;
        return {owner_read | owner_write | group_read | group_write | others_read | others_write};
    }
};

} // namespace

namespace filescontract {
INSTANTIATE_TYPED_TEST_SUITE_P(Windows, FilesContract, Windows);
} // namespace filescontract

} // namespace tavrendel
