#pragma once

#include "archive/Result.h"

#include <cstddef>
#include <string>

namespace cli {

// A file that a command reads a piece at a time, opened as the editor's Load
// opens a file: read-only, never created, and only when it is a regular
// file (reading a device or a pipe might never end).
class InputFile {
public:
    // On failure the message is "Cannot open NAME: reason", as Load says it.
    static Result<InputFile> open(const std::string& name);

    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&&) = delete;
    ~InputFile();

    // Up to room bytes into `into`: how many, 0 at the end of the file, or
    // "Cannot open NAME: reason" when reading fails.
    Result<std::size_t> read(char* into, std::size_t room);

private:
    InputFile(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}
    std::string name_;
    int fd_;
};

} // namespace cli
