#include "cli/ExportFormat.h"

#include "archive/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

// Both directions work on the bytes themselves: a text is spelled through a
// table of each byte's spelling, into one buffer that is handed on in pieces,
// and a line is read byte by byte, decoding UTF-8 only where a byte is not
// ASCII. The largest archive holds 12 million characters, and going through
// a string of code points for each line or key made both directions several
// times slower than reading and writing their bytes.
namespace exportformat {
namespace {

constexpr std::string_view hexDigits = "0123456789ABCDEF";
const NameField mainName = makeName("MAIN");

bool isNameCharacter(char32_t ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == ' ';
}

// Characters that a line must not hold raw: C0, DEL and the C1 controls that
// the page's five undefined bytes stand for.
bool isControl(char32_t ch)
{
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

int hexValue(unsigned char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

std::string codePoint(char32_t ch)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(ch));
    return buffer;
}

// ---- Export ----

// How a byte of a text is written: its escape or its character in UTF-8,
// at most 4 bytes.
struct Spelling {
    std::array<char, 4> bytes{};
    unsigned char length = 0;
};

const std::array<Spelling, 256>& spellings()
{
    static const std::array<Spelling, 256> table = [] {
        std::array<Spelling, 256> made;
        for (int byte = 0; byte < 256; ++byte) {
            const char32_t ch = codepage::toUnicode(static_cast<unsigned char>(byte));
            std::string spelled;
            switch (byte) {
            case '\\': spelled = "\\\\"; break;
            case '\n': spelled = "\\n"; break;
            case '\r': spelled = "\\r"; break;
            case '\t': spelled = "\\t"; break;
            default:
                if (isControl(ch))
                    spelled = {'\\', 'x', hexDigits[byte >> 4], hexDigits[byte & 0xF]};
                else
                    spelled = codepage::encodeUtf8(std::u32string_view(&ch, 1));
            }
            spelled.copy(made[std::size_t(byte)].bytes.data(), 4);
            made[std::size_t(byte)].length = static_cast<unsigned char>(spelled.size());
        }
        return made;
    }();
    return table;
}

// A text's last space is written \x20, so that an editor that strips
// trailing blanks cannot change the text.
constexpr std::string_view finalSpace = "\\x20";

// The visible length of a name field when the field is what the editor
// makes of a name that the text form writes plainly, otherwise nothing.
std::optional<std::size_t> plainLength(const NameField& field)
{
    const auto length = std::size_t(std::find(field.begin(), field.end(), '\0') - field.begin());
    if (length == 0 || length > 7 || field[0] == ' ' || field[length - 1] == ' ')
        return std::nullopt;
    for (std::size_t i = 0; i < length; ++i) {
        if (!isNameCharacter(static_cast<unsigned char>(field[i])))
            return std::nullopt;
    }
    for (std::size_t i = length + 1; i < field.size(); ++i) {
        if (field[i] != ' ')
            return std::nullopt;
    }
    return length;
}

// Writes a name's notation at `out`, at most 17 bytes; returns its length.
std::size_t spellName(const NameField& field, char* out)
{
    if (const auto length = plainLength(field)) {
        std::memcpy(out, field.data(), *length);
        return *length;
    }
    out[0] = '#';
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        out[1 + 2 * i] = hexDigits[byte >> 4];
        out[2 + 2 * i] = hexDigits[byte & 0xF];
    }
    return 17;
}

// The export's bytes in a buffer of a fixed size, handed to the sink
// whenever the next spelling might not fit.
class TextOutput {
public:
    // A buffer of `size` bytes, at least minimumSize; not filled first, as
    // only what was written to it is handed on.
    TextOutput(const gxt::ByteSink& sink, std::size_t size)
        : size_(std::max(size, minimumSize))
        , buffer_(new char[size_])
        , sink_(sink)
    {
    }

    // Large enough that the pieces cost few system calls, small enough to be
    // used again and again from the processor's cache.
    static constexpr std::size_t pieceSize = 256 * 1024;
    // Room for the longest name's notation and a spelled byte.
    static constexpr std::size_t minimumSize = 32;

    // Room for n bytes, n at most the buffer's size; null when the sink
    // stopped the export.
    char* room(std::size_t n)
    {
        if (used_ + n > size_ && !flush())
            return nullptr;
        return buffer_.get() + used_;
    }
    bool put(std::string_view bytes)
    {
        char* at = room(bytes.size());
        if (!at)
            return false;
        std::memcpy(at, bytes.data(), bytes.size());
        used_ += bytes.size();
        return true;
    }

    bool putName(const NameField& field)
    {
        char* at = room(17);
        if (!at)
            return false;
        used_ += spellName(field, at);
        return true;
    }

    // The text's bytes, spelled, as many at a time as surely fit.
    bool putText(std::string_view text)
    {
        const auto& spelling = spellings();
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        std::size_t left = text.size();
        if (left > 0 && bytes[left - 1] == ' ')
            --left; // written as finalSpace below
        while (left > 0) {
            std::size_t fits = (size_ - used_) / 4;
            if (fits == 0) {
                if (!flush())
                    return false;
                fits = size_ / 4;
            }
            const std::size_t n = std::min(left, fits);
            char* out = buffer_.get() + used_;
            for (std::size_t i = 0; i < n; ++i) {
                const Spelling& s = spelling[bytes[i]];
                std::memcpy(out, s.bytes.data(), 4);
                out += s.length;
            }
            used_ = std::size_t(out - buffer_.get());
            bytes += n;
            left -= n;
        }
        return text.empty() || text.back() != ' ' || put(finalSpace);
    }

    bool flush()
    {
        if (used_ > 0 && !sink_(std::string_view(buffer_.get(), used_)))
            return false;
        used_ = 0;
        return true;
    }

private:
    std::size_t size_;
    std::unique_ptr<char[]> buffer_;
    const gxt::ByteSink& sink_;
    std::size_t used_ = 0;
};

// The exact length of the export, so that a text made in memory is
// allocated once.
std::size_t exportLength(const ArchiveStore& archive)
{
    const auto& spelling = spellings();
    char name[17];
    std::size_t length = 0;
    for (int t = 1; t <= archive.tableCount(); ++t) {
        length += 3 + (t == 1 ? 4 : spellName(archive.tableName(t), name));
        for (int k = 1; k <= archive.keyCount(t); ++k) {
            const std::string_view text = archive.keyText(t, k);
            length += spellName(archive.keyName(t, k), name) + 2;
            for (const char c : text)
                length += spelling[static_cast<unsigned char>(c)].length;
            if (!text.empty() && text.back() == ' ')
                length += finalSpace.size() - 1;
        }
    }
    return length;
}

// ---- Import ----

// A fault on the line being parsed; the parser adds the line number.
struct Fault {
    std::string reason;
};

// The length of the UTF-8 sequence that starts with `lead`; 0 for a byte
// that cannot start one.
std::size_t sequenceLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
}

// Whether a line is UTF-8: each sequence complete and in its shortest form.
// Code points that the page cannot hold (surrogates, values past U+10FFFF)
// are let through here and refused as characters, with their code point.
bool isUtf8(std::string_view line)
{
    static constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t size = line.size();
    for (std::size_t i = 0; i < size;) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = sequenceLength(bytes[i]);
        if (length == 0 || i + length > size)
            return false;
        char32_t ch = bytes[i] & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            ch = (ch << 6) | (bytes[i + k] & 0x3F);
        }
        if (ch < shortest[length])
            return false;
        i += length;
    }
    return true;
}

// The code point of the sequence at `at` in text known to be UTF-8, and its
// length.
char32_t decodeAt(std::string_view text, std::size_t at, std::size_t& length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
    length = sequenceLength(bytes[0]);
    if (length == 1)
        return bytes[0];
    char32_t ch = bytes[0] & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        ch = (ch << 6) | (bytes[k] & 0x3F);
    return ch;
}

std::optional<Fault> parseName(std::string_view notation, NameField& field)
{
    if (notation.empty())
        return Fault{"empty name"};
    if (notation.front() == '#') {
        if (notation.size() != 17)
            return Fault{"a name in hex must be # and 16 hex digits"};
        for (std::size_t i = 0; i < 8; ++i) {
            const int high = hexValue(static_cast<unsigned char>(notation[1 + 2 * i]));
            const int low = hexValue(static_cast<unsigned char>(notation[2 + 2 * i]));
            if (high < 0 || low < 0)
                return Fault{"a name in hex must be # and 16 hex digits"};
            field[i] = static_cast<char>(high * 16 + low);
        }
        return std::nullopt;
    }
    for (std::size_t i = 0; i < notation.size(); ++i) {
        if (!isNameCharacter(static_cast<unsigned char>(notation[i]))) {
            std::size_t length;
            return Fault{"character " + codePoint(decodeAt(notation, i, length))
                         + " is not allowed in a name (write the name as # and 16 hex digits)"};
        }
    }
    if (notation.size() > 7)
        return Fault{"name longer than 7 characters (write it as # and 16 hex digits)"};
    if (notation.front() == ' ' || notation.back() == ' ')
        return Fault{"name starts or ends with a space (write it as # and 16 hex digits)"};
    field = makeName(notation); // plain names are ASCII
    return std::nullopt;
}

// Reads an escaped text into `out`, which has room for as many bytes as the
// escaped text has; `count` is set to the bytes of the text.
std::optional<Fault> parseText(std::string_view escaped, char* out, std::size_t& count)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(escaped.data());
    const std::size_t size = escaped.size();
    char* const start = out;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = bytes[i];
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            *out++ = static_cast<char>(byte);
            continue;
        }
        if (byte == '\\') {
            if (i + 1 == size)
                return Fault{"backslash at the end of the line (write a backslash as \\\\)"};
            switch (bytes[++i]) {
            case '\\': *out++ = '\\'; continue;
            case 'n': *out++ = '\n'; continue;
            case 'r': *out++ = '\r'; continue;
            case 't': *out++ = '\t'; continue;
            case 'x': {
                const int high = i + 1 < size ? hexValue(bytes[i + 1]) : -1;
                const int low = i + 2 < size ? hexValue(bytes[i + 2]) : -1;
                if (high < 0 || low < 0)
                    return Fault{"\\x must be followed by two hex digits"};
                *out++ = static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
            default: {
                std::size_t length;
                decodeAt(escaped, i, length);
                return Fault{"unknown escape \\" + std::string(escaped.substr(i, length))};
            }
            }
        }
        std::size_t length;
        const char32_t ch = decodeAt(escaped, i, length);
        const auto stored = codepage::fromUnicode(ch);
        if (!stored)
            return Fault{"character " + codePoint(ch) + " is not in the code page"};
        if (isControl(ch))
            return Fault{"control character " + codePoint(ch) + " must be written as an escape"};
        *out++ = static_cast<char>(*stored);
        i += length - 1;
    }
    count = std::size_t(out - start);
    return std::nullopt;
}

// Reads one line into the archive: a header adds a table, a key line adds a
// key to the last table, its text read straight into the store's room for
// texts.
std::optional<Fault> parseLine(std::string_view line, bool firstLine, ArchiveStore& archive)
{
    if (!isUtf8(line))
        return Fault{"not valid UTF-8"};
    if (line.empty())
        return Fault{"the text must begin with [MAIN]"}; // later empty lines never come here

    // '[', ']' and '=' are ASCII, so they never occur inside a longer sequence.
    if (line.front() == '[') {
        const auto close = line.find(']');
        if (close == std::string_view::npos)
            return Fault{"a key table header needs its closing ]"};
        if (close + 1 != line.size())
            return Fault{"nothing may follow the ] of a key table header"};
        NameField name;
        if (auto fault = parseName(line.substr(1, close - 1), name))
            return fault;
        if (firstLine && name != mainName)
            return Fault{"the first key table must be [MAIN]"};
        if (!firstLine && archive.tableCount() == ArchiveStore::maxTables)
            return Fault{"more than 100 key tables"};
        archive.addTable(name);
        return std::nullopt;
    }

    if (firstLine)
        return Fault{"the text must begin with [MAIN]"};
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return Fault{"a key line needs = after the key's name"};
    NameField name;
    if (auto fault = parseName(line.substr(0, equals), name))
        return fault;
    const int table = archive.tableCount();
    if (archive.keyCount(table) == ArchiveStore::maxKeys)
        return Fault{"more than 3000 keys in key table " + nameNotation(archive.tableName(table))};
    // A text has at most as many bytes as its escaped form.
    const std::string_view escaped = line.substr(equals + 1);
    std::size_t count = 0;
    if (auto fault = parseText(escaped, archive.textRoom(escaped.size()), count))
        return fault;
    archive.addKey(table, name);
    archive.setKeyTextFromRoom(table, archive.keyCount(table), count);
    return std::nullopt;
}

} // namespace

std::string nameNotation(const NameField& field)
{
    char notation[17];
    return std::string(notation, spellName(field, notation));
}

namespace {

bool writeText(const ArchiveStore& archive, TextOutput& out)
{
    for (int t = 1; t <= archive.tableCount(); ++t) {
        if (!out.put("[") || !(t == 1 ? out.put("MAIN") : out.putName(archive.tableName(t))) || !out.put("]\n"))
            return false;
        for (int k = 1; k <= archive.keyCount(t); ++k) {
            if (!out.putName(archive.keyName(t, k)) || !out.put("=") || !out.putText(archive.keyText(t, k))
                || !out.put("\n"))
                return false;
        }
    }
    return out.flush();
}

} // namespace

bool exportText(const ArchiveStore& archive, const gxt::ByteSink& sink)
{
    TextOutput out(sink, TextOutput::pieceSize);
    return writeText(archive, out);
}

std::string exportText(const ArchiveStore& archive)
{
    const std::size_t length = exportLength(archive);
    std::string text;
    text.reserve(length);
    const gxt::ByteSink append = [&text](std::string_view piece) {
        text.append(piece);
        return true;
    };
    // A small archive's text goes through a buffer of its own size.
    TextOutput out(append, std::min(length, TextOutput::pieceSize));
    writeText(archive, out);
    return text;
}

namespace {

// The lines of a text, each without its line feed: the text split at every
// line feed, where a final line feed ends the last line rather than begins
// an empty one, and an empty text is one empty line. Read from a source,
// the text passes through a buffer that grows only for a line longer than
// itself; each byte is looked at once when lines are searched for, however
// small the pieces the source hands over.
class LineReader {
public:
    explicit LineReader(std::string_view text) : data_(text.data()), end_(text.size()), ended_(true) {}
    explicit LineReader(const TextSource& source)
        : source_(&source)
        , buffer_(new char[pieceSize])
        , data_(buffer_.get())
        , capacity_(pieceSize)
    {
    }

    void skipByteOrderMark()
    {
        constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
        while (end_ - begin_ < byteOrderMark.size() && !ended_ && fill()) {
        }
        if (unread().substr(0, byteOrderMark.size()) == byteOrderMark)
            begin_ = scanned_ = begin_ + byteOrderMark.size();
    }

    // The next line; nothing after the last one or when the source failed.
    std::optional<std::string_view> next()
    {
        for (;;) {
            const auto* newline = scanned_ < end_
                                      ? static_cast<const char*>(std::memchr(data_ + scanned_, '\n', end_ - scanned_))
                                      : nullptr;
            if (newline) {
                const auto at = std::size_t(newline - data_);
                const std::string_view line(data_ + begin_, at - begin_);
                begin_ = scanned_ = at + 1;
                ++lines_;
                return line;
            }
            scanned_ = end_;
            if (ended_) {
                if (begin_ == end_ && lines_ > 0)
                    return std::nullopt;
                const std::string_view line = unread();
                begin_ = end_;
                ++lines_;
                return line;
            }
            if (!fill())
                return std::nullopt;
        }
    }

    // Why the source could not be read; empty while it could.
    const std::string& failure() const { return failure_; }

private:
    std::string_view unread() const { return {data_ + begin_, end_ - begin_}; }

    // Reads after what is in the buffer; a full buffer first moves its
    // unread part to its start, or grows when all of it is unread.
    bool fill()
    {
        if (end_ == capacity_) {
            const std::size_t kept = end_ - begin_;
            if (kept == capacity_) {
                std::unique_ptr<char[]> larger(new char[2 * capacity_]);
                std::memcpy(larger.get(), data_ + begin_, kept);
                buffer_ = std::move(larger);
                data_ = buffer_.get();
                capacity_ *= 2;
            } else if (kept > 0) {
                std::memmove(buffer_.get(), data_ + begin_, kept);
            }
            scanned_ -= begin_;
            begin_ = 0;
            end_ = kept;
        }
        const Result<std::size_t> got = (*source_)(buffer_.get() + end_, capacity_ - end_);
        if (!got) {
            failure_ = got.error().empty() ? "the text could not be read" : got.error();
            return false;
        }
        ended_ = *got == 0;
        end_ += *got;
        return true;
    }

    // Large enough that the pieces cost few system calls, small enough to be
    // used again and again from the processor's cache. Not filled first: only
    // what the source wrote is ever read.
    static constexpr std::size_t pieceSize = 256 * 1024;
    const TextSource* source_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    const char* data_;         // the text, or the buffer
    std::size_t capacity_ = 0; // of the buffer
    std::size_t begin_ = 0;    // the first byte not yet handed out in a line
    std::size_t scanned_ = 0;  // from begin_ to here there is no line feed
    std::size_t end_ = 0;      // the end of what was read
    bool ended_ = false;
    long long lines_ = 0;
    std::string failure_;
};

ImportResult importLines(LineReader& lines)
{
    lines.skipByteOrderMark();
    auto archive = std::make_unique<ArchiveStore>();
    int lineNumber = 0;
    // Empty lines at the end are what editors leave; only one before another
    // line is refused, at its own number.
    int firstEmptyLine = 0;
    while (const auto next = lines.next()) {
        // Counting stops at the first empty line, whose number is all that a
        // refusal can name from then on.
        if (firstEmptyLine == 0)
            ++lineNumber;
        std::string_view line = *next;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() && lineNumber > 1) {
            if (firstEmptyLine == 0)
                firstEmptyLine = lineNumber;
            continue;
        }
        if (firstEmptyLine != 0)
            return {nullptr, firstEmptyLine, "empty line"};
        if (auto fault = parseLine(line, lineNumber == 1, *archive))
            return {nullptr, lineNumber, fault->reason};
    }
    if (!lines.failure().empty())
        return {nullptr, 0, lines.failure()};
    return {std::move(archive), 0, {}};
}

} // namespace

ImportResult importText(std::string_view text)
{
    LineReader lines(text);
    return importLines(lines);
}

ImportResult importText(const TextSource& source)
{
    LineReader lines(source);
    return importLines(lines);
}

} // namespace exportformat
