#include "archive/CodePage.h"

#include "archive/CodePageListing.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tavrendel {

// Where a page's table comes from: a page known by name (iconv's:
// CodePageIconv.cpp, or its tables built in where there is no iconv:
// CodePageBuiltIn.cpp), or a mapping file, read line by line. Either gives a
// Listing, which Page::make turns into the page.
namespace codepage {

namespace {

// Mapping tables are a few kilobytes; anything much larger is another file.
constexpr std::size_t maxMappingFile = 1 << 20;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view skipBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// The value of a field 0xH... of at most 8 hex digits, or nothing.
std::optional<std::uint32_t> hexField(std::string_view field)
{
    if (field.size() < 3 || field.size() > 10 || field[0] != '0' || (field[1] != 'x' && field[1] != 'X'))
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : field.substr(2)) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + std::uint32_t(digit);
    }
    return value;
}

// The field at the start of `text`, up to a blank, a '#' or the end, taken
// off `text` with the blanks after it.
std::string_view takeField(std::string_view& text)
{
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end]) && text[end] != '#')
        ++end;
    const std::string_view field = text.substr(0, end);
    text = skipBlanks(text.substr(end));
    return field;
}

// One line of a mapping table: "0xHH", blanks and "0xUUUU", then blanks and
// a #comment, either of them optional. A byte without a code point is
// undefined.
Result<void> readMappingLine(std::string_view line, int number, Listing& listing)
{
    const std::string at = "line " + std::to_string(number) + ": ";
    const std::string form = at + "not a line of a mapping table (0xHH, a tab, 0xUUUU and a #comment)";
    line = skipBlanks(line);
    if (line.empty() || line.front() == '#')
        return {};
    const std::string_view byteField = takeField(line);
    const auto byte = hexField(byteField);
    if (!byte)
        return Failure{form};
    if (*byte > 0xFF)
        return Failure{at + std::string(byteField)
                       + " is more than one byte: a mapping file of a single-byte page lists the bytes 0x00 to 0xFF"};
    if (listing.lines[*byte] > 0)
        return Failure{at + "byte " + hexByte(*byte) + " is listed again (first on line "
                       + std::to_string(listing.lines[*byte]) + ")"};
    listing.lines[*byte] = number;
    if (line.empty() || line.front() == '#')
        return {}; // undefined
    const std::string_view characterField = takeField(line);
    if (!line.empty() && line.front() != '#')
        return Failure{form};
    if (characterField.find('+') != std::string_view::npos)
        return Failure{at + "byte " + hexByte(*byte) + " is more than one character"};
    const auto ch = hexField(characterField);
    if (!ch)
        return Failure{form};
    if (*ch > 0x10FFFF || (*ch >= 0xD800 && *ch <= 0xDFFF))
        return Failure{at + codePoint(*ch) + " is not a character"};
    if (*ch >= standInBase)
        return Failure{at + codePoint(*ch) + " is kept for the undefined bytes (U+10FF00 to U+10FFFF)"};
    if (*ch != 0xFFFD) // the replacement character: no character, so the byte is undefined
        listing.characters[*byte] = char32_t(*ch);
    return {};
}

// The file's bytes, up to one more than maxMappingFile. Only a regular
// file, so that a FIFO is refused at once rather than waited on. The
// archive layer sits below files/, so it reads this small file through the
// standard library, whose failures leave the system's reason in errno.
Result<std::string> readSmallFile(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error)
        return Failure::ofSystem(error.message());
    if (std::filesystem::is_directory(status))
        return Failure::ofSystem(std::strerror(EISDIR));
    if (!std::filesystem::is_regular_file(status))
        return Failure{"not a regular file (a mapping table is read only from a file)"};
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Failure::ofSystem(std::strerror(errno != 0 ? errno : EIO));
    std::string bytes;
    char buffer[16384];
    while (bytes.size() <= maxMappingFile && file) {
        errno = 0;
        file.read(buffer, sizeof buffer);
        if (file.bad())
            return Failure::ofSystem(std::strerror(errno != 0 ? errno : EIO));
        bytes.append(buffer, std::size_t(file.gcount()));
    }
    return bytes;
}

} // namespace

Result<std::shared_ptr<const Page>> Page::fromMappingFile(const std::string& path)
{
    const Result<std::string> text = readSmallFile(path);
    if (!text)
        return Failure{"Cannot use the code page " + path + ": " + text.error()};
    return fromMappingTable(path, *text);
}

Result<std::shared_ptr<const Page>> Page::fromMappingTable(const std::string& name, std::string_view table)
{
    const std::string cannot = "Cannot use the code page " + name + ": ";
    if (table.size() > maxMappingFile)
        return Failure{cannot + "the file is larger than a mapping table can be (1 MiB)"};
    std::string_view rest = table;
    if (rest.starts_with("\xEF\xBB\xBF"))
        rest.remove_prefix(3);
    Listing listing;
    listing.mappingFile = true;
    int number = 0;
    bool listsAByte = false;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (const Result<void> read = readMappingLine(line, ++number, listing); !read)
            return Failure{cannot + read.error()};
    }
    for (const auto& ch : listing.characters)
        listsAByte = listsAByte || ch.has_value();
    if (!listsAByte)
        return Failure{cannot + "the file gives no byte a character"};
    Result<std::shared_ptr<const Page>> page = make(name, listing);
    if (!page)
        return Failure{cannot + page.error()};
    return page;
}

// What marks a name as one with a folder in it: Windows' names have their own
// separator and drive letters too.
#ifdef _WIN32
constexpr const char* folderMarks = "/\\:";
#else
constexpr const char* folderMarks = "/";
#endif

Result<std::shared_ptr<const Page>> Page::open(const std::string& page)
{
    if (page.empty())
        return Failure{"Cannot use the code page \"\": the name is empty"};
    // iconv takes a blank name for the locale's own character set.
    if (page.find_first_not_of(" \t\r\n") == std::string::npos)
        return Failure{"Cannot use the code page \"" + page + "\": the name is blank"};
    // A name with a folder in it is a file's.
    if (page.find_first_of(folderMarks) == std::string::npos) {
        if (isNamedPage(page))
            return fromIconv(page);
        std::error_code unknown;
        if (!std::filesystem::exists(page, unknown))
            return fromIconv(page); // which says that neither knows the name
    }
    return fromMappingFile(page);
}

} // namespace codepage

} // namespace tavrendel
