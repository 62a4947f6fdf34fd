#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#include "files/windows/Utf16.h"

#include <windows.h>
#endif

// What the tests of the tool and the files need to know of the system they
// run on: its own words for an error, the variable that names the home
// folder, and environment variables set for a scope.
namespace tavrendel {

namespace systemwords {

#ifdef _WIN32
// The system's words for an error code, as FormatMessageW gives them, in
// UTF-8 and without the closing full stop.
inline std::string words(DWORD error)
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
    return toUtf8(wide);
}
#endif

// Why a file that is not there cannot be opened.
inline std::string noSuchFile()
{
#ifdef _WIN32
    return words(ERROR_FILE_NOT_FOUND);
#else
    return "No such file or directory";
#endif
}

// Why a file in a folder that is not there cannot be opened or made: the
// same words on POSIX, other words on Windows.
inline std::string noSuchFolder()
{
#ifdef _WIN32
    return words(ERROR_PATH_NOT_FOUND);
#else
    return noSuchFile();
#endif
}

// The variable that "~/" takes the home folder from.
#ifdef _WIN32
inline constexpr const char* homeVariable = "USERPROFILE";
#else
inline constexpr const char* homeVariable = "HOME";
#endif

// Sets (or, with nullopt, removes) an environment variable. On Windows the
// C library's _putenv_s sets the process's environment too, where the
// system's own calls read it.
inline void setVariable(const char* name, const std::optional<std::string>& value)
{
#ifdef _WIN32
    ::_putenv_s(name, value ? value->c_str() : ""); // an empty value removes it
#else
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
#endif
}

// An environment variable set for a scope, and put back after it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        setVariable(name_, value);
    }
    ~ScopedVariable() { setVariable(name_, old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace systemwords

} // namespace tavrendel
