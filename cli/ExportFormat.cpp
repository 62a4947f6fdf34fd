#include "cli/ExportFormat.h"

#include "archive/CodePage.h"

#include <cstdio>
#include <optional>

namespace exportformat {
namespace {

constexpr std::string_view hexDigits = "0123456789ABCDEF";
const NameField mainName = makeName("MAIN");

bool isNameCharacter(char32_t ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
        || ch == ' ';
}

// Characters that a line must not hold raw: C0, DEL and the C1 controls that
// the page's five undefined bytes stand for.
bool isControl(char32_t ch)
{
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

void appendHexByte(std::string& out, unsigned char byte)
{
    out.push_back(hexDigits[byte >> 4]);
    out.push_back(hexDigits[byte & 0xF]);
}

int hexValue(char32_t ch)
{
    if (ch >= '0' && ch <= '9')
        return int(ch - '0');
    if (ch >= 'A' && ch <= 'F')
        return int(ch - 'A' + 10);
    if (ch >= 'a' && ch <= 'f')
        return int(ch - 'a' + 10);
    return -1;
}

std::string codePoint(char32_t ch)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(ch));
    return buffer;
}

void appendText(std::string& out, const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const char32_t ch = codepage::toUnicode(byte);
        switch (byte) {
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        if (isControl(ch) || (byte == ' ' && i + 1 == text.size())) {
            out += "\\x";
            appendHexByte(out, byte);
        } else {
            out += codepage::encodeUtf8(std::u32string_view(&ch, 1));
        }
    }
}

// A fault on the line being parsed; the parser adds the line number.
struct Fault {
    std::string reason;
};

std::optional<Fault> parseName(std::u32string_view notation, NameField& field)
{
    if (notation.empty())
        return Fault{"empty name"};
    if (notation.front() == '#') {
        if (notation.size() != 17)
            return Fault{"a name in hex must be # and 16 hex digits"};
        for (std::size_t i = 0; i < 8; ++i) {
            const int high = hexValue(notation[1 + 2 * i]);
            const int low = hexValue(notation[2 + 2 * i]);
            if (high < 0 || low < 0)
                return Fault{"a name in hex must be # and 16 hex digits"};
            field[i] = static_cast<char>(high * 16 + low);
        }
        return std::nullopt;
    }
    for (char32_t ch : notation) {
        if (!isNameCharacter(ch))
            return Fault{"character " + codePoint(ch)
                         + " is not allowed in a name (write the name as # and 16 hex digits)"};
    }
    if (notation.size() > 7)
        return Fault{"name longer than 7 characters (write it as # and 16 hex digits)"};
    if (notation.front() == ' ' || notation.back() == ' ')
        return Fault{"name starts or ends with a space (write it as # and 16 hex digits)"};
    field = makeName(codepage::encodeUtf8(notation)); // plain names are ASCII
    return std::nullopt;
}

std::optional<Fault> parseText(std::u32string_view escaped, std::string& text)
{
    text.clear();
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char32_t ch = escaped[i];
        if (ch == '\\') {
            if (i + 1 == escaped.size())
                return Fault{"backslash at the end of the line (write a backslash as \\\\)"};
            const char32_t kind = escaped[++i];
            switch (kind) {
            case '\\': text.push_back('\\'); continue;
            case 'n': text.push_back('\n'); continue;
            case 'r': text.push_back('\r'); continue;
            case 't': text.push_back('\t'); continue;
            case 'x': {
                const int high = i + 1 < escaped.size() ? hexValue(escaped[i + 1]) : -1;
                const int low = i + 2 < escaped.size() ? hexValue(escaped[i + 2]) : -1;
                if (high < 0 || low < 0)
                    return Fault{"\\x must be followed by two hex digits"};
                text.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
            default:
                return Fault{"unknown escape \\" + codepage::encodeUtf8(std::u32string_view(&kind, 1))};
            }
        }
        const auto byte = codepage::fromUnicode(ch);
        if (!byte)
            return Fault{"character " + codePoint(ch) + " is not in the code page"};
        if (isControl(ch))
            return Fault{"control character " + codePoint(ch) + " must be written as an escape"};
        text.push_back(static_cast<char>(*byte));
    }
    return std::nullopt;
}

// Reads one line into the archive: a header adds a table, a key line adds a
// key to the last table.
std::optional<Fault> parseLine(std::string_view line, bool firstLine, ArchiveStore& archive)
{
    if (codepage::encodeUtf8(codepage::decodeUtf8(line)) != line)
        return Fault{"not valid UTF-8"};
    const std::u32string chars = codepage::decodeUtf8(line);
    const std::u32string_view view(chars);
    if (view.empty())
        return Fault{"the text must begin with [MAIN]"}; // later empty lines never come here

    if (view.front() == '[') {
        const auto close = view.find(']');
        if (close == std::u32string_view::npos)
            return Fault{"a key table header needs its closing ]"};
        if (close + 1 != view.size())
            return Fault{"nothing may follow the ] of a key table header"};
        NameField name;
        if (auto fault = parseName(view.substr(1, close - 1), name))
            return fault;
        if (firstLine) {
            if (name != mainName)
                return Fault{"the first key table must be [MAIN]"};
            archive.keytableCount = 1;
        } else {
            if (archive.keytableCount == ArchiveStore::maxTables)
                return Fault{"more than 100 key tables"};
            ++archive.keytableCount;
        }
        archive.keytableNames[archive.keytableCount] = name;
        archive.keyCounts[archive.keytableCount] = 0;
        return std::nullopt;
    }

    if (firstLine)
        return Fault{"the text must begin with [MAIN]"};
    const auto equals = view.find('=');
    if (equals == std::u32string_view::npos)
        return Fault{"a key line needs = after the key's name"};
    NameField name;
    if (auto fault = parseName(view.substr(0, equals), name))
        return fault;
    const int table = archive.keytableCount;
    if (archive.keyCounts[table] == ArchiveStore::maxKeys)
        return Fault{"more than 3000 keys in key table " + nameNotation(archive.keytableNames[table])};
    KeyRecord& record = archive.keyRecords(table, archive.keyCounts[table] + 1);
    if (auto fault = parseText(view.substr(equals + 1), record.text))
        return fault;
    record.name = name;
    record.offset = 0;
    ++archive.keyCounts[table];
    return std::nullopt;
}

} // namespace

std::string nameNotation(const NameField& field)
{
    const std::string visible = cString(field);
    bool plain = !visible.empty() && visible.size() <= 7 && field == makeName(visible) && visible.front() != ' '
        && visible.back() != ' ';
    for (char c : visible)
        plain = plain && isNameCharacter(static_cast<unsigned char>(c));
    if (plain)
        return visible;
    std::string out = "#";
    for (char c : field)
        appendHexByte(out, static_cast<unsigned char>(c));
    return out;
}

std::string exportText(const ArchiveStore& archive)
{
    std::string out;
    for (int t = 1; t <= archive.keytableCount; ++t) {
        out += '[';
        out += t == 1 ? std::string("MAIN") : nameNotation(archive.keytableNames[t]);
        out += "]\n";
        for (int k = 1; k <= archive.keyCounts[t]; ++k) {
            const KeyRecord& record = archive.keyRecords(t, k);
            out += nameNotation(record.name);
            out += '=';
            appendText(out, record.text);
            out += '\n';
        }
    }
    return out;
}

ImportResult importText(std::string_view text)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());

    auto archive = std::make_unique<ArchiveStore>();
    int lineNumber = 0;
    // Empty lines at the end are what editors leave; only one before another
    // line is refused, at its own number.
    int firstEmptyLine = 0;
    std::size_t start = 0;
    // An empty text still has its first line, which must be [MAIN].
    while (start < text.size() || lineNumber == 0) {
        ++lineNumber;
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        start = end + 1;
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
    return {std::move(archive), 0, {}};
}

} // namespace exportformat
