#pragma once

#include <gettext-po.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavrendel {

// The calls into libgettextpo that may report problems, and the file in
// memory that it reads and writes, shared by the reading and the writing of
// PO files.
namespace po::library {

// libgettextpo reads and writes only named files. It is given a file in
// memory (tavrendel::MemoryFile) instead of the user's file: gettext's
// reader takes a read error for a fatal one, and so does its writer a write
// error, and a fatal error must not return to the library. A file in memory
// has no read errors, and the PO is written to one first and then to its
// place by the caller, as every output of this program is. Should a fatal
// error come all the same, the handler jumps back out of the library (it
// only leaks what the library held).

// What the handler collects during one call into the library.
struct Problems {
    std::string fileName; // the name the user knows the file by
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// Every call into the library holds this lock: the library is not
// thread-safe, and the handler reports to one Problems at a time.
extern std::mutex libraryLock;

// Reads the PO file at path, its problems going to `problems`; null when the
// library could not read it. The caller holds the lock.
po_file_t read(const char* path, Problems& problems);

// Writes the file to path, its problems going to `problems`; false when a
// fatal error ended the write. The caller holds the lock.
bool write(po_file_t file, const char* path, Problems& problems);

// libgettextpo 0.21 frees every string of a message with the file but its
// msgctxt, whether the reader made it or po_message_set_msgctxt did; this
// frees the file and those too.
void freeFile(po_file_t file);

// "FILE:LINE: text" on one line, the file being problems' and LINE left out
// when the line is not known.
std::string located(const Problems& problems, std::size_t line, const char* text);

// The lines, one after another with a line feed between them.
std::string joined(const std::vector<std::string>& lines);

} // namespace po::library

} // namespace tavrendel
