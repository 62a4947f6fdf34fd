#include "po/PoFile.h"

#include "cli/CliFiles.h"
#include "files/Files.h"
#include "gxt/GxtFormat.h"
#include "po/PoLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace tavrendel {

// Reading a PO file through gettext's reader, which reads it by its name:
// the file itself, or a file in memory that holds the bytes given or what
// standard input brought. The lines of its messages are found in the bytes
// themselves, since the library does not give them.
namespace po {
namespace {

using namespace library;

// Where the library's messages begin in the file, in the order it returns
// them: a message begins with its msgctxt or else its msgid, and its msgid
// keyword (after "#~" for an obsolete one) stands at the start of a line,
// since a PO string cannot span lines. "#|" and "#~|" lines are previous
// strings, no message. Also the first line of a "domain" directive.
struct MessageLines {
    std::vector<int> starts;
    std::vector<int> ends;    // the last line of each message's keywords and strings
    std::vector<int> msgstrs; // the line of each message's msgstr keyword, 0 for none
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
            found.msgstrs.push_back(0);
            context = 0;
        } else if ((line.starts_with('"') || line.starts_with("msgstr") || line.starts_with("msgid_plural"))
                   && !found.ends.empty() && context == 0) {
            found.ends.back() = number;
            if (line.starts_with("msgstr") && found.msgstrs.back() == 0)
                found.msgstrs.back() = number;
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

// The msgctxt of each message, in the library's order, "" where it has none.
Catalog catalogOf(po_file_t file, const MessageLines& lines, std::vector<std::string>& contexts)
{
    Catalog catalog;
    po_message_iterator_t iterator = po_message_iterator(file, nullptr);
    std::size_t index = 0;
    while (po_message_t message = po_next_message(iterator)) {
        const int line = index < lines.starts.size() ? lines.starts[index] : 0;
        const int msgstrLine = index < lines.msgstrs.size() ? lines.msgstrs[index] : 0;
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
        entry.msgstrLine = msgstrLine;
        catalog.entries.push_back(std::move(entry));
    }
    po_message_iterator_free(iterator);
    // When the count differs, the lines cannot be trusted; no line is better
    // than a wrong one.
    if (index != lines.starts.size()) {
        catalog.headerLine = 0;
        for (Entry& entry : catalog.entries)
            entry.line = entry.msgstrLine = 0;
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

// What is found in the bytes before gettext reads them: the lines of the
// messages, or the refusal of a file that begins with a byte order mark,
// of which gettext's reader says only "syntax error" at line 1.
Result<MessageLines> scan(const std::string& fileName, std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return Failure{fileName
                       + ":1: the file begins with a byte order mark, which gettext does not read; "
                         "save it as UTF-8 without one"};
    return findMessageLines(bytes);
}

// Scans the bytes of the open file, mapped where they are, then lets
// gettext read it through its name.
Result<Catalog> readScanned(const std::string& fileName, const tavrendel::InputFile& file,
                            std::vector<std::string>& warnings);

// A PO holds each key's text twice, as its msgid and its msgstr; one longer
// than twice the largest archive file is no PO of an archive, and is
// refused before it is read.
constexpr std::uint64_t maxPoLength = 2 * std::uint64_t(gxt::maxFileLength);

std::string tooLongForAPo()
{
    return "longer than a PO of any archive can be (" + std::to_string(maxPoLength) + " bytes)";
}

} // namespace

Result<Catalog> readCatalog(const std::string& fileName, std::string_view bytes, std::vector<std::string>& warnings)
{
    Result<tavrendel::MemoryFile> memory = tavrendel::MemoryFile::create();
    Result<void> written = memory ? memory->write(bytes) : memory.failure();
    Result<tavrendel::InputFile> file = written ? tavrendel::InputFile::open(memory->name()) : written.failure();
    if (!file)
        return Failure{fileName + ": cannot hold the file in memory: " + file.error()};
    return readScanned(fileName, *file, warnings);
}

Result<Catalog> readCatalogInput(const std::string& input, std::vector<std::string>& warnings)
{
    const std::string shown = cli::shownName(input);
    try {
        // A regular file, or standard input redirected from one, is read
        // where it is; standard input from a pipe is copied into a file in
        // memory as it comes, up to the longest PO.
        std::optional<tavrendel::InputFile> file;
        std::optional<tavrendel::MemoryFile> memory;
        if (input != "-") {
            Result<tavrendel::InputFile> opened = tavrendel::InputFile::open(input);
            if (!opened)
                return cli::cannotRead(input, opened.error());
            file.emplace(std::move(*opened));
        } else if (std::optional<tavrendel::InputFile> redirected = tavrendel::InputFile::standardInput()) {
            file.emplace(std::move(*redirected));
        } else {
            Result<tavrendel::MemoryFile> made = tavrendel::MemoryFile::create();
            if (!made)
                return cli::cannotRead(input, made.error());
            memory.emplace(std::move(*made));
            tavrendel::MemoryBudget budget;
            std::size_t size = 0;
            char piece[64 * 1024];
            for (;;) {
                const Result<std::size_t> n = cli::readStandardInput(piece, sizeof piece);
                if (!n)
                    return n.failure();
                if (*n == 0)
                    break;
                size += *n;
                if (size > maxPoLength)
                    return cli::cannotRead(input, "it is " + tooLongForAPo());
                try {
                    budget.take(*n);
                } catch (const tavrendel::MemoryShortage&) {
                    return cli::cannotRead(input, "after " + std::to_string(size - *n)
                                                      + " bytes, it needs more memory than this process may take");
                }
                if (const Result<void> written = memory->write(std::string_view(piece, *n)); !written)
                    return cli::cannotRead(input, written.error());
            }
            Result<tavrendel::InputFile> opened = tavrendel::InputFile::open(memory->name());
            if (!opened)
                return cli::cannotRead(input, opened.error());
            file.emplace(std::move(*opened));
        }
        const std::size_t size = file->size();
        if (!memory && size > maxPoLength)
            return cli::cannotRead(input, "the file is " + std::to_string(size) + " bytes long, " + tooLongForAPo());
        // gettext and the scan need what the file holds and a copy of its
        // texts each.
        tavrendel::MemoryBudget().take(2 * std::uint64_t(size));
        return readScanned(shown, *file, warnings);
    } catch (const std::bad_alloc& failure) {
        return cli::cannotRead(input, tavrendel::outOfMemoryReason(failure));
    }
}

namespace {

Result<Catalog> readScanned(const std::string& fileName, const tavrendel::InputFile& source,
                            std::vector<std::string>& warnings)
{
    Result<MessageLines> scanned = Failure{};
    {
        const Result<tavrendel::MappedBytes> mapped = source.map();
        if (!mapped)
            return Failure{fileName + ": cannot read the file: " + mapped.error(), cli::badUsage};
        scanned = scan(fileName, mapped->bytes());
    }
    if (!scanned)
        return scanned.failure();
    const MessageLines& lines = *scanned;

    std::lock_guard lock(libraryLock);
    Problems problems;
    problems.fileName = fileName;
    const po_file_t file = library::read(source.name().c_str(), problems);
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

} // namespace

} // namespace po

} // namespace tavrendel
