#pragma once

#include "archive/ArchiveStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Reading and writing GXT archives, on bytes in memory and on files. Nothing
// here touches a window or a live store: the reader returns a fresh store,
// which the caller takes only when the whole file was read.
namespace gxt {

struct ReadResult {
    std::unique_ptr<ArchiveStore> archive; // set when the whole archive was read
    std::string error;                     // what is wrong, with its byte offset, otherwise
};

// Parses an archive held in memory.
ReadResult readArchive(std::string_view bytes);

// Lays the archive out as a file and sets each key's offset to the absolute
// position of its text.
std::string writeArchive(ArchiveStore& archive);

// Reads a whole file; never creates or changes it. On failure returns false
// and the reason the system gave.
bool readFile(const std::string& fileName, std::string& bytes, std::string& error);

// Replaces a file with bytes: writes a temporary file in the same folder,
// flushes it to disk and renames it over the old one, so that the old file
// stays whole when anything fails.
bool replaceFile(const std::string& fileName, std::string_view bytes, std::string& error);

} // namespace gxt
