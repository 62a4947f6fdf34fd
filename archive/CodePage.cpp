#include "archive/CodePage.h"

#include "archive/Utf8.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>
#include <utf8proc.h>

namespace codepage {
namespace {

// The undefined byte HH stands for U+10FFHH when not for its control.
constexpr char32_t standInBase = 0x10FF00;
// Mapping tables are a few kilobytes; anything much larger is another file.
constexpr std::size_t maxMappingFile = 1 << 20;

std::string hexByte(unsigned byte)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
    return buffer;
}

std::string codePoint(char32_t ch)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(ch));
    return buffer;
}

bool isControlCharacter(char32_t ch)
{
    return ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
}

} // namespace

// What a source says of each byte: its character, or nothing for an
// undefined byte, and the line of a mapping file that says so (0 for iconv).
struct Listing {
    std::array<std::optional<char32_t>, 256> characters;
    std::array<int, 256> lines{};
};

Result<std::shared_ptr<const Page>> Page::make(std::string name, const Listing& listing)
{
    static std::atomic<std::uint64_t> serials{0};
    std::shared_ptr<Page> page(new Page);
    page->name_ = std::move(name);
    page->serial_ = ++serials;
    const auto where = [&](int byte) {
        return listing.lines[std::size_t(byte)] > 0 ? "line " + std::to_string(listing.lines[std::size_t(byte)]) + ": "
                                                    : std::string();
    };

    // Each character once: the defined bytes first, by the order of their
    // characters, so that a character given twice is found next to itself.
    std::vector<std::pair<char32_t, unsigned char>> defined;
    for (int b = 0; b < 256; ++b) {
        if (listing.characters[std::size_t(b)])
            defined.emplace_back(*listing.characters[std::size_t(b)], static_cast<unsigned char>(b));
    }
    std::sort(defined.begin(), defined.end());
    for (std::size_t i = 1; i < defined.size(); ++i) {
        if (defined[i].first != defined[i - 1].first)
            continue;
        // Name the later of the two lines, where the fault shows.
        auto [first, second] = std::pair(defined[i - 1].second, defined[i].second);
        if (listing.lines[first] > listing.lines[second])
            std::swap(first, second);
        return Failure{
            where(second) + "bytes " + hexByte(first) + " and " + hexByte(second) + " are both "
            + codePoint(defined[i].first)
            + (listing.lines[first] > 0 ? " (the first on line " + std::to_string(listing.lines[first]) + ")" : "")};
    }
    const auto holds = [&](char32_t ch) {
        return std::binary_search(defined.begin(), defined.end(), std::pair(ch, static_cast<unsigned char>(0)),
                                  [](const auto& a, const auto& b) { return a.first < b.first; });
    };

    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (listing.characters[byte]) {
            page->characters_[byte] = *listing.characters[byte];
            page->defined_[byte] = true;
            page->control_[byte] = isControlCharacter(page->characters_[byte]);
        } else {
            const bool hasControl = isControlCharacter(char32_t(byte)) && !holds(char32_t(byte));
            page->characters_[byte] = hasControl ? char32_t(byte) : standInBase + byte;
            page->control_[byte] = true;
        }
    }

    page->latin_.fill(-1);
    page->keepsAscii_ = true;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char32_t ch = page->characters_[byte];
        std::string spelled;
        utf8::append(spelled, ch);
        std::copy(spelled.begin(), spelled.end(), page->utf8_[byte].begin());
        page->utf8Length_[byte] = static_cast<unsigned char>(spelled.size());
        if (ch < 0x100)
            page->latin_[ch] = byte;
        else
            page->others_.emplace_back(ch, byte);
        if (b < 0x80 && ch != char32_t(b))
            page->keepsAscii_ = false;
    }
    std::sort(page->others_.begin(), page->others_.end());

    // Capitals by Unicode's simple case mapping, as the library gives it.
    // The library's one step further, ß to ẞ, is not that mapping: ß has no
    // capital there, and stays.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        page->upper_[byte] = byte;
        const char32_t ch = page->characters_[byte];
        if (!page->defined_[byte] || ch == 0xDF)
            continue;
        const auto upper = char32_t(utf8proc_toupper(utf8proc_int32_t(ch)));
        if (upper == ch)
            continue;
        if (const auto capital = page->byte(upper))
            page->upper_[byte] = *capital;
    }
    return std::shared_ptr<const Page>(std::move(page));
}

std::optional<unsigned char> Page::byte(char32_t ch) const
{
    if (ch < 0x100) {
        const std::int16_t found = latin_[ch];
        if (found < 0)
            return std::nullopt;
        return static_cast<unsigned char>(found);
    }
    const auto at = std::lower_bound(others_.begin(), others_.end(), std::pair(ch, static_cast<unsigned char>(0)));
    if (at == others_.end() || at->first != ch)
        return std::nullopt;
    return at->second;
}

Result<std::shared_ptr<const Page>> Page::fromIconv(const std::string& name)
{
    const std::string cannot = "Cannot use the code page " + name + ": ";
    // UTF-32 in the machine's order, without a byte order mark.
    const iconv_t convert =
        iconv_open(std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE", name.c_str());
    if (convert == iconv_t(-1)) {
        if (errno == EINVAL)
            return Failure{cannot + "iconv knows no code page of that name, and no file has that name"};
        return Failure{cannot + std::strerror(errno)};
    }
    Listing listing;
    std::string fault;
    for (int b = 0; b < 256 && fault.empty(); ++b) {
        // Each byte alone, from the first state, and what the converter
        // holds back (a letter that waits for an accent) let out after it.
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(b);
        char* inAt = &in;
        std::size_t inLeft = 1;
        char32_t out[8];
        char* outAt = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof out;
        if (iconv(convert, &inAt, &inLeft, &outAt, &outLeft) == std::size_t(-1)) {
            if (errno == EILSEQ)
                continue; // undefined
            fault = errno == EINVAL
                        ? "it is not a single-byte page: byte " + hexByte(unsigned(b)) + " begins a longer sequence"
                        : std::strerror(errno);
            break;
        }
        if (iconv(convert, nullptr, nullptr, &outAt, &outLeft) == std::size_t(-1)) {
            fault = std::strerror(errno);
            break;
        }
        const std::size_t count = (sizeof out - outLeft) / sizeof(char32_t);
        if (count != 1)
            fault = "it is not a single-byte page: byte " + hexByte(unsigned(b)) + " is "
                    + (count == 0 ? "no character" : "more than one character");
        else
            listing.characters[std::size_t(b)] = out[0];
    }
    iconv_close(convert);
    if (!fault.empty())
        return Failure{cannot + fault};
    Result<std::shared_ptr<const Page>> page = make(name, listing);
    if (!page)
        return Failure{cannot + page.error()};
    return page;
}

namespace {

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

// The file's bytes, up to one more than maxMappingFile.
Result<std::string> readSmallFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Failure{std::strerror(errno)};
    std::string bytes;
    char buffer[16384];
    while (bytes.size() <= maxMappingFile) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return Failure{std::strerror(error)};
        }
        if (got == 0)
            break;
        bytes.append(buffer, std::size_t(got));
    }
    ::close(fd);
    return bytes;
}

} // namespace

Result<std::shared_ptr<const Page>> Page::fromMappingFile(const std::string& path)
{
    const std::string cannot = "Cannot use the code page " + path + ": ";
    const Result<std::string> text = readSmallFile(path);
    if (!text)
        return Failure{cannot + text.error()};
    if (text->size() > maxMappingFile)
        return Failure{cannot + "the file is larger than a mapping table can be (1 MiB)"};
    std::string_view rest = *text;
    if (rest.starts_with("\xEF\xBB\xBF"))
        rest.remove_prefix(3);
    Listing listing;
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
    Result<std::shared_ptr<const Page>> page = make(path, listing);
    if (!page)
        return Failure{cannot + page.error()};
    return page;
}

Result<std::shared_ptr<const Page>> Page::open(const std::string& page)
{
    if (page.empty())
        return Failure{"Cannot use the code page \"\": the name is empty"};
    if (page.find('/') == std::string::npos) {
        const iconv_t probe = iconv_open("UTF-8", page.c_str());
        if (probe != iconv_t(-1)) {
            iconv_close(probe);
            return fromIconv(page);
        }
        if (::access(page.c_str(), F_OK) != 0)
            return fromIconv(page); // which says that neither knows the name
    }
    return fromMappingFile(page);
}

namespace {

std::shared_ptr<const Page> chosen;

const Page& defaultPage()
{
    static const std::shared_ptr<const Page> page = [] {
        Result<std::shared_ptr<const Page>> made = Page::fromIconv(std::string(defaultPageName));
        if (!made) {
            // Only a C library without its converters comes here; the
            // programs choose their page at start and report this there.
            std::fprintf(stderr, "%s\n", made.error().c_str());
            std::abort();
        }
        return *made;
    }();
    return *page;
}

} // namespace

const Page& current()
{
    return chosen ? *chosen : defaultPage();
}

std::shared_ptr<const Page> use(std::shared_ptr<const Page> page)
{
    std::swap(chosen, page);
    return page;
}

bool isChosen()
{
    return chosen != nullptr;
}

Result<void> chooseAtStart(const std::optional<std::string>& option)
{
    std::string name(defaultPageName);
    std::string from;
    if (option) {
        name = *option;
    } else if (const char* variable = std::getenv("TAVRENDEL_CODE_PAGE"); variable && *variable) {
        name = variable;
        from = std::string(" (from ") + pageVariable + ")";
    }
    // The default page too is made here, so that a C library without its
    // converters is reported at start.
    Result<std::shared_ptr<const Page>> page = Page::open(name);
    if (!page) {
        std::string message = page.error();
        // "Cannot use the code page NAME: ..." says where NAME came from.
        const std::string head = "Cannot use the code page " + name;
        if (!from.empty() && message.starts_with(head))
            message.insert(head.size(), from);
        return Failure{message};
    }
    const bool chose = option || !from.empty();
    use(chose ? std::move(*page) : nullptr);
    return {};
}

char32_t toUnicode(unsigned char byte)
{
    return current().character(byte);
}

std::optional<unsigned char> fromUnicode(char32_t ch)
{
    return current().byte(ch);
}

std::string toUtf8(std::string_view bytes)
{
    const Page& page = current();
    // ASCII is the same in both in most pages, and names mostly are ASCII:
    // listing the keys of a table converts 3000 of them.
    if (page.keepsAscii()
        && std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out += page.utf8(static_cast<unsigned char>(c));
    return out;
}

std::u32string decodeUtf8(std::string_view utf8)
{
    return utf8::decode(utf8);
}

std::string encodeUtf8(std::u32string_view text)
{
    return utf8::encode(text);
}

std::u32string toStore(std::string_view utf8)
{
    const Page& page = current();
    std::u32string characters = utf8::decode(utf8);
    if (std::all_of(characters.begin(), characters.end(), [&](char32_t ch) { return page.byte(ch).has_value(); }))
        return characters;
    return utf8::decode(utf8::composed(utf8));
}

Result<std::string> fromUnicode(std::u32string_view text)
{
    const Page& page = current();
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t ch : text) {
        const auto byte = page.byte(ch);
        if (!byte)
            return Failure{encodeUtf8(std::u32string_view(&ch, 1))};
        bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
}

Result<std::string> fromUtf8(std::string_view utf8)
{
    // Mapped as it is first: the composed form is needed only when that fails.
    Result<std::string> bytes = fromUnicode(utf8::decode(utf8));
    if (bytes)
        return bytes;
    const std::string composed = utf8::composed(utf8);
    if (composed == utf8)
        return bytes;
    return fromUnicode(utf8::decode(composed));
}

unsigned char upperCase(unsigned char byte)
{
    return current().upperCase(byte);
}

std::string upperCase(std::string_view bytes)
{
    const auto& upper = current().upperCases();
    std::string out(bytes);
    for (char& c : out)
        c = static_cast<char>(upper[static_cast<unsigned char>(c)]);
    return out;
}

} // namespace codepage
