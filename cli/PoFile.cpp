#include "cli/PoFile.h"

#include <gettext-po.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pofile {
namespace {

// libgettextpo reads and writes only named files. It is given a file in
// memory instead of the user's file: gettext's reader takes a read error for
// a fatal one, and so does its writer a write error, and a fatal error must
// not return to the library. A file in memory has no read errors, and the
// PO is written to one first and then to its place by the caller, as every
// output of this program is. Should a fatal error come all the same, the
// handler jumps back out of the library (it only leaks what the library held).
class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("tavrendel-po", MFD_CLOEXEC)) {}
    ~MemoryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    std::string path() const { return "/dev/fd/" + std::to_string(fd_); }

    bool write(std::string_view bytes)
    {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(done));
            if (n <= 0)
                return false;
            done += std::size_t(n);
        }
        return true;
    }

    bool read(std::string& bytes)
    {
        struct stat info;
        if (::fstat(fd_, &info) != 0)
            return false;
        bytes.resize(std::size_t(info.st_size));
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, off_t(done));
            if (n <= 0)
                return false;
            done += std::size_t(n);
        }
        return true;
    }

private:
    int fd_;
};

// What the handler collects during one call into the library.
struct Problems {
    std::string fileName; // the name the user knows the file by
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::jmp_buf* fatal = nullptr;
};

std::mutex libraryLock;
Problems* current = nullptr;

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
        std::longjmp(*current->fatal, 1);
}

void onTwoProblems(int severity, po_message_t, const char*, std::size_t line1, std::size_t, int, const char* text1,
                   po_message_t, const char*, std::size_t line2, std::size_t, int, const char* text2)
{
    record(severity, line1, text1);
    // The second place (such as a first definition) helps only where it is known.
    if (line2 != 0 && line2 != std::size_t(-1))
        record(severity, line2, text2);
    if (severity == PO_SEVERITY_FATAL_ERROR)
        std::longjmp(*current->fatal, 1);
}

const po_xerror_handler handler = {onProblem, onTwoProblems};

// libgettextpo 0.21 frees every string of a message with the file but its
// msgctxt, whether the reader made it or po_message_set_msgctxt did; setting
// it to none frees it.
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

// The calls that may end in a fatal error, each in a frame of its own with
// nothing to destroy, where the handler's jump lands.
po_file_t readGuarded(const char* path)
{
    std::jmp_buf jump;
    current->fatal = &jump;
    if (setjmp(jump) != 0)
        return nullptr;
    return po_file_read(path, &handler);
}

bool writeGuarded(po_file_t file, const char* path)
{
    std::jmp_buf jump;
    current->fatal = &jump;
    if (setjmp(jump) != 0)
        return false;
    po_file_write(file, path, &handler);
    return true;
}

// Where the library's messages begin in the file, in the order it returns
// them: a message begins with its msgctxt or else its msgid, and its msgid
// keyword (after "#~" for an obsolete one) stands at the start of a line,
// since a PO string cannot span lines. "#|" and "#~|" lines are previous
// strings, no message. Also the first line of a "domain" directive.
struct MessageLines {
    std::vector<int> starts;
    std::vector<int> ends; // the last line of each message's keywords and strings
    int domainLine = 0;
    std::vector<int> nulLines; // the lines that hold a NUL byte
};

bool startsWithKeyword(std::string_view line, std::string_view keyword)
{
    if (line.substr(0, keyword.size()) != keyword)
        return false;
    return line.size() == keyword.size() || line[keyword.size()] == ' ' || line[keyword.size()] == '\t'
           || line[keyword.size()] == '"';
}

MessageLines findMessageLines(std::string_view bytes)
{
    MessageLines found;
    int context = 0;
    int number = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        ++number;
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (line.find('\0') != std::string_view::npos)
            found.nulLines.push_back(number);
        const auto skipBlanks = [&line] {
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
        };
        skipBlanks();
        if (line.substr(0, 2) == "#~") {
            line.remove_prefix(2);
            skipBlanks();
        }
        if (startsWithKeyword(line, "msgctxt")) {
            if (context == 0)
                context = number;
        } else if (startsWithKeyword(line, "msgid")) {
            found.starts.push_back(context != 0 ? context : number);
            found.ends.push_back(number);
            context = 0;
        } else if ((line.starts_with('"') || line.starts_with("msgstr") || line.starts_with("msgid_plural"))
                   && !found.ends.empty() && context == 0) {
            found.ends.back() = number;
        } else if (startsWithKeyword(line, "domain") && found.domainLine == 0) {
            found.domainLine = number;
        }
    }
    return found;
}

// The charset named in the header's Content-Type, or "" when none is.
std::string headerCharset(const std::string& header)
{
    char* field = po_header_field(header.c_str(), "Content-Type");
    if (!field)
        return {};
    std::string contentType = field;
    std::free(field);
    std::string lower = contentType;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const auto at = lower.find("charset=");
    if (at == std::string::npos)
        return {};
    const auto begin = at + 8;
    const auto end = contentType.find_first_of("; \t", begin);
    return contentType.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

bool isUtf8(std::string charset)
{
    std::transform(charset.begin(), charset.end(), charset.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return charset == "UTF-8" || charset == "UTF8";
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += (out.empty() ? "" : "\n") + line;
    return out;
}

// The msgctxt of each message, in the library's order, "" where it has none.
Catalog catalogOf(po_file_t file, const MessageLines& lines, std::vector<std::string>& contexts)
{
    Catalog catalog;
    po_message_iterator_t iterator = po_message_iterator(file, nullptr);
    std::size_t index = 0;
    while (po_message_t message = po_next_message(iterator)) {
        const int line = index < lines.starts.size() ? lines.starts[index] : 0;
        ++index;
        const char* context = po_message_msgctxt(message);
        contexts.push_back(context ? context : "");
        const std::string_view msgid = po_message_msgid(message);
        if (!catalog.hasHeader && !context && msgid.empty() && !po_message_is_obsolete(message)) {
            catalog.hasHeader = true;
            catalog.header = po_message_msgstr(message);
            catalog.headerFuzzy = po_message_is_fuzzy(message);
            catalog.headerLine = line;
            continue;
        }
        Entry entry;
        entry.hasContext = context != nullptr;
        entry.context = context ? context : "";
        entry.msgid = msgid;
        entry.msgstr = po_message_msgstr(message);
        entry.fuzzy = po_message_is_fuzzy(message);
        entry.obsolete = po_message_is_obsolete(message);
        entry.plural = po_message_msgid_plural(message) != nullptr;
        entry.line = line;
        catalog.entries.push_back(std::move(entry));
    }
    po_message_iterator_free(iterator);
    // When the count differs, the lines cannot be trusted; no line is better
    // than a wrong one.
    if (index != lines.starts.size()) {
        catalog.headerLine = 0;
        for (Entry& entry : catalog.entries)
            entry.line = 0;
        contexts.clear();
    }
    return catalog;
}

// gettext's reader takes a NUL byte for the end of its string and reads on
// without a word, so a msgstr with one would lose what follows it: each
// line that holds one is refused, with the msgctxt of the message whose
// keywords or strings stand on that line, when it has one.
void refuseNulBytes(const MessageLines& lines, const std::vector<std::string>& contexts, Problems& problems)
{
    for (const int line : lines.nulLines) {
        std::string reason = "a NUL byte, which gettext's reader takes for the end of its string";
        for (std::size_t i = 0; i < contexts.size(); ++i) {
            if (lines.starts[i] <= line && line <= lines.ends[i] && !contexts[i].empty())
                reason = contexts[i] + ": " + reason;
        }
        problems.errors.push_back(located(problems, std::size_t(line), reason.c_str()));
    }
}

} // namespace

Result<Catalog> readCatalog(const std::string& fileName, std::string_view bytes, std::vector<std::string>& warnings)
{
    // gettext's reader says only "syntax error" at line 1 of such a file.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return Failure{fileName
                       + ":1: the file begins with a byte order mark, which gettext does not read; "
                         "save it as UTF-8 without one"};
    MemoryFile memory;
    if (!memory.ok() || !memory.write(bytes))
        return Failure{fileName + ": cannot hold the file in memory: " + std::strerror(errno)};
    const MessageLines lines = findMessageLines(bytes);

    std::lock_guard lock(libraryLock);
    Problems problems;
    problems.fileName = fileName;
    current = &problems;
    const po_file_t file = readGuarded(memory.path().c_str());
    current = nullptr;
    for (std::string& warning : problems.warnings)
        warnings.push_back(std::move(warning));
    if (!file)
        problems.errors.push_back(fileName + ": gettext cannot read the file");
    if (!problems.errors.empty()) {
        if (file)
            freeFile(file);
        return Failure{joined(problems.errors)};
    }

    const char* const* domains = po_file_domains(file);
    for (; *domains; ++domains) {
        if (std::strcmp(*domains, "messages") != 0)
            problems.errors.push_back(located(problems, std::size_t(lines.domainLine),
                                              (std::string("messages of the domain \"") + *domains
                                               + "\": an archive's PO has only the default domain")
                                                  .c_str()));
    }
    std::vector<std::string> contexts;
    Catalog catalog = catalogOf(file, lines, contexts);
    freeFile(file);
    refuseNulBytes(lines, contexts, problems);
    if (catalog.hasHeader) {
        const std::string charset = headerCharset(catalog.header);
        if (!charset.empty() && !isUtf8(charset))
            problems.errors.insert(problems.errors.begin(),
                                   located(problems, std::size_t(catalog.headerLine),
                                           ("the charset is " + charset + ", not UTF-8").c_str()));
    }
    if (!problems.errors.empty())
        return Failure{joined(problems.errors)};
    return catalog;
}

Result<std::string> writeCatalog(const Catalog& catalog)
{
    MemoryFile memory;
    if (!memory.ok())
        return Failure{std::string("cannot make a file in memory: ") + std::strerror(errno)};

    std::lock_guard lock(libraryLock);
    const po_file_t file = po_file_create();
    po_message_iterator_t iterator = po_message_iterator(file, nullptr);
    if (catalog.hasHeader) {
        po_message_t header = po_message_create();
        po_message_set_msgid(header, "");
        po_message_set_msgstr(header, catalog.header.c_str());
        po_message_set_fuzzy(header, catalog.headerFuzzy);
        po_message_insert(iterator, header);
    }
    for (const Entry& entry : catalog.entries) {
        po_message_t message = po_message_create();
        if (entry.hasContext)
            po_message_set_msgctxt(message, entry.context.c_str());
        po_message_set_msgid(message, entry.msgid.c_str());
        po_message_set_msgstr(message, entry.msgstr.c_str());
        if (!entry.comment.empty())
            po_message_set_extracted_comments(message, (entry.comment + "\n").c_str());
        if (!entry.location.empty())
            po_message_add_filepos(message, entry.location.c_str(), std::size_t(-1));
        po_message_set_fuzzy(message, entry.fuzzy);
        po_message_set_obsolete(message, entry.obsolete);
        po_message_insert(iterator, message);
    }
    po_message_iterator_free(iterator);

    Problems problems; // about the file in memory, which has no name the user knows
    current = &problems;
    const bool written = writeGuarded(file, memory.path().c_str());
    current = nullptr;
    freeFile(file);
    if (!written || !problems.errors.empty())
        return Failure{"gettext cannot write the PO file: " + joined(problems.errors)};
    std::string bytes;
    if (!memory.read(bytes))
        return Failure{std::string("cannot read the PO file back from memory: ") + std::strerror(errno)};
    return bytes;
}

} // namespace pofile
