#include "archive/Utf8.h"
#include "textform/TextFormCharacters.h"
#include "textform/TextImporter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tavrendel {

// The byte machine of the import: line ends, names, escapes and UTF-8
// sequences, and the runs of a text that it takes at once.
namespace textform::textimport {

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

std::shared_ptr<const TextTable> textTable(const codepage::Page& page)
{
    static std::shared_ptr<const TextTable> made;
    static std::uint64_t madeFor = 0;
    if (made && madeFor == page.serial())
        return made;
    auto table = std::make_shared<TextTable>();
    const auto stored = [&page](char32_t ch) -> std::int16_t {
        const auto byte = page.byte(ch);
        return byte && !page.isControl(*byte) ? std::int16_t(*byte) : std::int16_t(-1);
    };
    table->plainIsItself = true;
    for (unsigned byte = 0; byte < 0x80; ++byte) {
        const bool plain = isPlainAscii(static_cast<unsigned char>(byte));
        table->plain[byte] = plain ? stored(byte) : -1;
        table->plainIsItself &= !plain || table->plain[byte] == std::int16_t(byte);
    }
    for (char32_t ch = 0; ch < table->twoByte.size(); ++ch)
        table->twoByte[ch] = ch >= 0x80 ? stored(ch) : -1;
    // At most 256 characters in 512 slots: every search ends at a free one.
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char32_t ch = page.character(static_cast<unsigned char>(byte));
        if (ch < 0x800 || ch > 0xFFFF || (ch >= 0xD800 && ch <= 0xDFFF)
            || page.isControl(static_cast<unsigned char>(byte)))
            continue;
        std::size_t at = TextTable::slot(ch);
        while (table->threeByte[at].ch != 0)
            at = (at + 1) & 511;
        table->threeByte[at] = {ch, static_cast<unsigned char>(byte)};
    }
    made = std::move(table);
    madeFor = page.serial();
    return made;
}

namespace {

const std::string hexNameFault = "a name in hex must be # and 16 hex digits";
const std::string spaceFault = "name starts or ends with a space (write it as # and 16 hex digits)";

// Which of \\ \n \r \t an escape's letter is, or -1.
int escapeIndex(unsigned char letter)
{
    switch (letter) {
    case '\\': return 0;
    case 'n': return 1;
    case 'r': return 2;
    case 't': return 3;
    default: return -1;
    }
}

} // namespace

bool Importer::feed(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    // The scratch holds what one piece makes of a text: never more bytes
    // than the piece has.
    while (p < end) {
        const auto* const pieceEnd = p + std::min<std::size_t>(std::size_t(end - p), pieceSize);
        if (!feedPiece(p, pieceEnd))
            return false;
        p = pieceEnd;
    }
    return state_ != State::refused;
}

bool Importer::feedPiece(const unsigned char* p, const unsigned char* const end)
{
    if (state_ == State::refused)
        return false;
    while (p < end) {
        if (state_ == State::lineStart && !crPending_ && line_ > 1 && firstEmptyLine_ == 0) {
            p = scanKeyName(p, end);
            if (state_ == State::refused)
                return false;
        }
        if (state_ == State::text && !crPending_) {
            p = scanText(p, end);
        }
        if (p == end)
            break;
        if (!take(*p++))
            return false;
    }
    flushText();
    return true;
}

// The bytes of a text that stand whole before end, as the byte machine
// below would take them: plain characters, escapes and UTF-8 sequences that
// give a character of the code page. Stops before anything else (a line's
// end, something wrong, an escape or a sequence that the piece cuts, a
// character that the page holds only composed), which the byte machine then
// takes. Near the largest archive, it leaves the bytes to the byte machine,
// which counts each.
const unsigned char* Importer::scanText(const unsigned char* p, const unsigned char* end)
{
    const std::int64_t room = (largestArchive_ - length_) / 2; // characters, each 2 bytes in the file
    if (end - p > room)
        end = p + std::max<std::int64_t>(room, 0);
    const TextTable& table = *table_;
    char* const start = scratch_.get() + scratchUsed_;
    char* out = start;
    while (p < end) {
        const unsigned char byte = *p;
        if (byte < 0x80) {
            if (const int stored = table.plain[byte]; stored >= 0) {
                if (table.plainIsItself && end - p >= 8) {
                    // Most of a text: a run of bytes that stand for
                    // themselves, taken eight at a time up to the first
                    // that does not. The scratch has room for the eight,
                    // as for every byte of the piece.
                    for (std::size_t run = 8; run == 8 && end - p >= 8; p += run, out += run) {
                        std::uint64_t word;
                        std::memcpy(&word, p, 8);
                        std::memcpy(out, &word, 8);
                        run = plainAsciiRun(word);
                    }
                    continue;
                }
                *out++ = char(stored);
                ++p;
                continue;
            }
        }
        if (byte == '\\' && end - p >= 2) {
            const unsigned char escaped = p[1];
            if (const int index = escapeIndex(escaped); index >= 0) {
                // The character's byte in the page; the byte machine refuses
                // a character that the page does not hold.
                if (escapedBytes_[std::size_t(index)] < 0)
                    break;
                *out++ = char(escapedBytes_[std::size_t(index)]);
                p += 2;
                continue;
            }
            const int high = escaped == 'x' && end - p >= 4 ? hexValue(p[2]) : -1;
            const int low = high >= 0 ? hexValue(p[3]) : -1;
            if (low < 0)
                break;
            *out++ = char(high * 16 + low);
            keyHasCodeZero_ |= high == 0 && low == 0;
            p += 4;
            continue;
        }
        if (byte < 0x80)
            break;
        // A two-byte sequence by the table; the longer ones decoded. A
        // sequence that the piece cuts is not UTF-8 here: the byte machine
        // takes it.
        if (byte >= 0xC2 && byte < 0xE0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            const int stored = table.twoByte[std::size_t((byte & 0x1F) << 6 | (p[1] & 0x3F))];
            if (stored < 0)
                break;
            *out++ = char(stored);
            p += 2;
            continue;
        }
        if (byte >= 0xE0 && byte < 0xF0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            // Not overlong; the table holds no surrogate.
            const char32_t ch = char32_t(byte & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            const int stored = ch >= 0x800 ? table.threeByteStored(ch) : -1;
            if (stored < 0)
                break;
            *out++ = char(stored);
            p += 3;
            continue;
        }
        const auto [ch, length] = utf8::decodeAt(std::string_view(reinterpret_cast<const char*>(p), end - p), 0);
        const auto stored = ch != utf8::notUtf8 ? page_.byte(ch) : std::nullopt;
        if (!stored || page_.isControl(*stored))
            break;
        *out++ = char(*stored);
        p += length;
    }
    const auto made = std::size_t(out - start);
    scratchUsed_ += made;
    length_ += 2 * std::int64_t(made);
    return p;
}

// A key line's name written plainly and its "=", as the byte machine would
// take them: 1 to 7 name characters, not beginning or ending with a space.
// Stops before anything else (a header, a name in hex, a name that the piece
// cuts, something wrong), which the byte machine then takes.
const unsigned char* Importer::scanKeyName(const unsigned char* p, const unsigned char* end)
{
    std::size_t length = 0;
    while (length < 8 && p + length < end && isNameCharacter(p[length]))
        ++length;
    if (length == 0 || length > 7 || p + length == end || p[length] != '=' || p[0] == ' ' || p[length - 1] == ' ')
        return p;
    startName(false, false);
    std::memcpy(name_.data(), p, length);
    nameLength_ = int(length);
    nameStarted_ = true;
    finishName();
    return p + length + 1;
}

// Line ends first: a CR waits for the next byte, since CR LF ends a line
// like LF, and a CR before anything else is an ordinary byte of its state.
bool Importer::take(unsigned char byte)
{
    if (crPending_) {
        crPending_ = false;
        if (byte == '\n')
            return endLine();
        if (!ordinary('\r'))
            return false;
    }
    if (byte == '\r') {
        crPending_ = true;
        return true;
    }
    if (byte == '\n')
        return endLine();
    return ordinary(byte);
}

bool Importer::endLine()
{
    switch (state_) {
    case State::byteOrderMark:
    case State::lineStart:
        if (line_ == 1 && firstEmptyLine_ == 0)
            return fault("the text must begin with [MAIN]");
        if (firstEmptyLine_ == 0)
            firstEmptyLine_ = line_;
        newLine();
        return true;
    case State::headerName: return fault("a key table header needs its closing ]");
    case State::afterHeader: newLine(); return true;
    case State::keyName: return fault("a key line needs = after the key's name");
    case State::text:
        if (!finishKey())
            return false;
        newLine();
        return true;
    case State::escape: return fault("backslash at the end of the line (write a backslash as \\\\)");
    case State::hexHigh:
    case State::hexLow: return fault("\\x must be followed by two hex digits");
    case State::sequence: return fault("not valid UTF-8");
    case State::refused: return false;
    }
    return false;
}

bool Importer::ordinary(unsigned char byte)
{
    switch (state_) {
    case State::byteOrderMark: {
        static constexpr unsigned char byteOrderMark[] = {0xEF, 0xBB, 0xBF};
        if (byte == byteOrderMark[bomMatched_]) {
            if (++bomMatched_ == 3)
                state_ = State::lineStart;
            return true;
        }
        if (bomMatched_ > 0)
            return fault("the text must begin with [MAIN]");
        state_ = State::lineStart;
        return ordinary(byte);
    }
    case State::lineStart:
        if (line_ == 1)
            return byte == '[' ? startName(true, true) : fault("the text must begin with [MAIN]");
        if (firstEmptyLine_ != 0)
            return fault("empty line", firstEmptyLine_);
        if (byte == '[')
            return startName(true, false);
        return startName(false, false) && nameByte(byte);
    case State::headerName:
    case State::keyName: return nameByte(byte);
    case State::afterHeader: return fault("nothing may follow the ] of a key table header");
    case State::text:
        if (isPlainAscii(byte)) {
            const int stored = table_->plain[byte];
            return stored >= 0 ? addTextByte(static_cast<unsigned char>(stored)) : addCharacter(byte);
        }
        if (byte == '\\') {
            state_ = State::escape;
            return true;
        }
        if (byte >= 0x80)
            return startSequence(byte, Purpose::text);
        return fault("control character " + codePoint(byte) + " must be written as an escape");
    case State::escape: {
        state_ = State::text;
        if (const int index = escapeIndex(byte); index >= 0) {
            const int stored = escapedBytes_[std::size_t(index)];
            if (stored < 0)
                return fault("character " + codePoint(U"\\\n\r\t"[index]) + " of the escape \\"
                             + std::string(1, char(byte)) + " is not in the code page " + page_.name());
            return addTextByte(static_cast<unsigned char>(stored));
        }
        switch (byte) {
        case 'x': state_ = State::hexHigh; return true;
        default:
            if (byte >= 0x80)
                return startSequence(byte, Purpose::escape);
            return fault("unknown escape \\" + std::string(1, char(byte)));
        }
    }
    case State::hexHigh:
    case State::hexLow: {
        const int value = hexValue(byte);
        if (value < 0)
            return fault("\\x must be followed by two hex digits");
        if (state_ == State::hexHigh) {
            escapedHigh_ = value;
            state_ = State::hexLow;
            return true;
        }
        state_ = State::text;
        keyHasCodeZero_ |= escapedHigh_ == 0 && value == 0;
        return addTextByte(static_cast<unsigned char>(escapedHigh_ * 16 + value));
    }
    case State::sequence:
        if ((byte & 0xC0) != 0x80)
            return fault("not valid UTF-8");
        sequenceBytes_.push_back(char(byte));
        return --sequenceLeft_ > 0 || completeSequence();
    case State::refused: return false;
    }
    return false;
}

bool Importer::startSequence(unsigned char lead, Purpose purpose)
{
    const std::size_t length = utf8::sequenceLength(lead);
    if (length < 2)
        return fault("not valid UTF-8");
    sequenceFor_ = purpose;
    sequenceLeft_ = length - 1;
    sequenceBytes_.assign(1, char(lead));
    state_ = State::sequence;
    return true;
}

// The sequence's bytes, gathered whatever pieces they came in, are decoded
// as everywhere else: an overlong form, a surrogate or a value past U+10FFFF
// is not UTF-8.
bool Importer::completeSequence()
{
    const auto [ch, length] = utf8::decodeAt(sequenceBytes_, 0);
    if (ch == utf8::notUtf8 || length != sequenceBytes_.size())
        return fault("not valid UTF-8");
    switch (sequenceFor_) {
    case Purpose::name:
        return fault("character " + codePoint(ch)
                     + " is not allowed in a name (write the name as # and 16 hex digits)");
    case Purpose::escape: return fault("unknown escape \\" + sequenceBytes_);
    case Purpose::text: break;
    }
    state_ = State::text;
    return addCharacter(ch);
}

bool Importer::startName(bool header, bool first)
{
    header_ = header;
    firstHeader_ = first;
    nameStarted_ = hexName_ = false;
    nameLength_ = 0;
    name_ = NameField{};
    state_ = header ? State::headerName : State::keyName;
    return true;
}

// A name ends at "]" in a header and at "=" in a key line. It is 1 to 7
// characters of a-z A-Z 0-9 _ and space, not beginning or ending with a
// space, or "#" and 16 hex digits.
bool Importer::nameByte(unsigned char byte)
{
    const unsigned char end = header_ ? ']' : '=';
    if (byte == end) {
        if (!nameStarted_)
            return fault("empty name");
        if (hexName_ ? nameLength_ != 16 : name_[std::size_t(nameLength_ - 1)] == ' ')
            return fault(hexName_ ? hexNameFault : spaceFault);
        return finishName();
    }
    if (hexName_) {
        const int value = hexValue(byte);
        if (value < 0 || nameLength_ == 16)
            return fault(hexNameFault);
        name_[std::size_t(nameLength_ / 2)] = char(name_[std::size_t(nameLength_ / 2)] * 16 + value);
        ++nameLength_;
        return true;
    }
    if (!nameStarted_ && byte == '#') {
        nameStarted_ = hexName_ = true;
        return true;
    }
    if (byte >= 0x80)
        return startSequence(byte, Purpose::name);
    if (!isNameCharacter(byte))
        return fault("character " + codePoint(byte)
                     + " is not allowed in a name (write the name as # and 16 hex digits)");
    if (!nameStarted_ && byte == ' ')
        return fault(spaceFault);
    if (nameLength_ == 7)
        return fault("name longer than 7 characters (write it as # and 16 hex digits)");
    name_[std::size_t(nameLength_++)] = char(byte);
    nameStarted_ = true;
    return true;
}

// A text's bytes wait in the scratch until its line or the piece ends, so
// that a text read whole from one piece is made once, at its own length.
bool Importer::addText(const char* bytes, std::size_t count)
{
    std::memcpy(scratch_.get() + scratchUsed_, bytes, count);
    scratchUsed_ += count;
    return grow(2 * std::int64_t(count));
}

void Importer::flushText()
{
    if (scratchUsed_ == 0 || !inKey_)
        return;
    keyText_.append(scratch_.get(), scratchUsed_);
    scratchUsed_ = 0;
}

Result<std::unique_ptr<ArchiveStore>> Importer::finish()
{
    if (state_ != State::refused) {
        crPending_ = false; // a CR that ends the last line
        switch (state_) {
        case State::lineStart:
        case State::byteOrderMark:
            if (line_ == 1 && firstEmptyLine_ == 0)
                fault("the text must begin with [MAIN]");
            break;
        case State::afterHeader: break;
        case State::text: finishKey(); break;
        default: endLine(); break;
        }
    }
    if (state_ == State::refused)
        return Failure{error_, 0, errorLine_};
    return std::move(archive_);
}

} // namespace textform::textimport

} // namespace tavrendel
