#include "po/PoLibrary.h"

#include <algorithm>
#include <csetjmp>

namespace tavrendel {

namespace po::library {

std::mutex libraryLock;

std::string located(const Problems& problems, std::size_t line, const char* text)
{
    std::string where = problems.fileName;
    // Appended piece by piece: a temporary string with ":" put in front of
    // it makes GCC's -O3 report a memcpy that overlaps (-Wrestrict).
    if (line != std::size_t(-1) && line != 0) {
        where += ':';
        where += std::to_string(line);
    }
    if (where.empty())
        return text ? text : "";
    std::string reason = text ? text : "";
    while (!reason.empty() && reason.back() == '\n')
        reason.pop_back();
    std::replace(reason.begin(), reason.end(), '\n', ' ');
    return where + ": " + reason;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += (out.empty() ? "" : "\n") + line;
    return out;
}

namespace {

// Where the handler reports during a call, and where a fatal error jumps.
Problems* current = nullptr;
std::jmp_buf* fatal = nullptr;

void record(int severity, std::size_t line, const char* text)
{
    std::string message = located(*current, line, text);
    if (severity == PO_SEVERITY_WARNING)
        current->warnings.push_back(std::move(message));
    else
        current->errors.push_back(std::move(message));
}

// The file name the library gives is the file in memory's; the problem is
// reported under the user's name for the file.
void onProblem(int severity, po_message_t, const char*, std::size_t line, std::size_t, int, const char* text)
{
    record(severity, line, text);
    if (severity == PO_SEVERITY_FATAL_ERROR)
        std::longjmp(*fatal, 1);
}

void onTwoProblems(int severity, po_message_t, const char*, std::size_t line1, std::size_t, int, const char* text1,
                   po_message_t, const char*, std::size_t line2, std::size_t, int, const char* text2)
{
    record(severity, line1, text1);
    // The second place (such as a first definition) helps only where it is known.
    if (line2 != 0 && line2 != std::size_t(-1))
        record(severity, line2, text2);
    if (severity == PO_SEVERITY_FATAL_ERROR)
        std::longjmp(*fatal, 1);
}

const po_xerror_handler handler = {onProblem, onTwoProblems};

// The calls that may end in a fatal error, each in a frame of its own with
// nothing to destroy, where the handler's jump lands.
po_file_t readGuarded(const char* path)
{
    std::jmp_buf jump;
    fatal = &jump;
    if (setjmp(jump) != 0)
        return nullptr;
    return po_file_read(path, &handler);
}

bool writeGuarded(po_file_t file, const char* path)
{
    std::jmp_buf jump;
    fatal = &jump;
    if (setjmp(jump) != 0)
        return false;
    po_file_write(file, path, &handler);
    return true;
}

} // namespace

po_file_t read(const char* path, Problems& problems)
{
    current = &problems;
    const po_file_t file = readGuarded(path);
    current = nullptr;
    return file;
}

bool write(po_file_t file, const char* path, Problems& problems)
{
    current = &problems;
    const bool written = writeGuarded(file, path);
    current = nullptr;
    return written;
}

void freeFile(po_file_t file)
{
    for (const char* const* domain = po_file_domains(file); *domain; ++domain) {
        po_message_iterator_t iterator = po_message_iterator(file, *domain);
        while (po_message_t message = po_next_message(iterator))
            po_message_set_msgctxt(message, nullptr);
        po_message_iterator_free(iterator);
    }
    po_file_free(file);
}

} // namespace po::library

} // namespace tavrendel
