#include "archive/CodePage.h"
#include "archive/Utf8.h"
#include "cli/ExportFormat.h"
#include "cli/TextFormCharacters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The import of the text form, as one pass over its bytes. A state machine
// takes them one at a time, whatever pieces they come in, so that it refuses
// a text at the first byte that breaks the form and never needs more of the
// text than the byte in hand: a line is never held, and a key's text goes
// into the archive as it is read. Runs of plain ASCII in a text, most of
// every text, are copied at once.
namespace exportformat {
namespace {

const NameField mainName = makeName("MAIN");

// Large enough that the pieces cost few system calls, small enough to be
// used again and again from the processor's cache.
constexpr std::size_t pieceSize = 256 * 1024;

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

// A byte that stands for itself in a text.
bool isPlain(unsigned char byte)
{
    return byte >= 0x20 && byte < 0x7F && byte != '\\';
}

const std::string hexNameFault = "a name in hex must be # and 16 hex digits";

class Importer {
public:
    explicit Importer(std::int64_t largestArchive)
        : archive_(std::make_unique<ArchiveStore>())
        , scratch_(new char[pieceSize])
        , largestArchive_(largestArchive)
    {
    }

    // Takes the next bytes of the text; false once the text is refused.
    bool feed(std::string_view bytes);
    // The text has ended: the archive, or why there is none.
    ImportResult finish();

private:
    enum class State {
        byteOrderMark, // at the start: bomMatched_ bytes of a byte order mark so far
        lineStart,     // at the first byte of line line_
        headerName,    // after "[": the table's name, up to "]"
        afterHeader,   // after "]": only the line's end may follow
        keyName,       // the key's name, up to "="
        text,          // the key's text, up to the line's end
        escape,        // after a backslash in a text
        hexHigh,       // after "\x"
        hexLow,        // after "\xH"
        sequence,      // inside a UTF-8 sequence; sequenceFor_ says whose
        refused,
    };
    // What a UTF-8 sequence is read for.
    enum class Purpose { text, name, escape };

    bool feedPiece(const unsigned char* p, const unsigned char* end);
    const unsigned char* scanText(const unsigned char* p, const unsigned char* end);
    bool take(unsigned char byte);
    bool endLine();
    bool ordinary(unsigned char byte);
    bool startSequence(unsigned char lead, Purpose purpose);
    bool completeSequence();
    bool startName(bool header, bool first);
    bool nameByte(unsigned char byte);
    bool finishName();
    bool finishKey();
    bool addText(const char* bytes, std::size_t count);
    bool addCharacter(char32_t ch);
    bool addTextByte(unsigned char byte)
    {
        const char c = char(byte);
        return addText(&c, 1);
    }
    void flushText();
    bool grow(std::int64_t bytes);
    void newLine()
    {
        state_ = State::lineStart;
        if (firstEmptyLine_ == 0)
            ++line_;
    }
    bool fault(std::string reason, int line = 0)
    {
        error_ = std::move(reason);
        errorLine_ = line != 0 ? line : line_;
        state_ = State::refused;
        return false;
    }

    std::unique_ptr<ArchiveStore> archive_;
    const codepage::Page& page_ = codepage::current();
    // Printable ASCII is its own byte in most pages.
    const bool keepsAscii_ = page_.keepsAscii();
    State state_ = State::byteOrderMark;
    int line_ = 1;
    // Empty lines may end the text; only one before another line is
    // refused, at its own number. Counting stops at the first empty line,
    // whose number is all that a refusal can name from then on.
    int firstEmptyLine_ = 0;
    bool crPending_ = false; // a CR, which ends the line when LF follows
    int bomMatched_ = 0;

    // The name being read.
    bool header_ = false;
    bool firstHeader_ = false;
    bool nameStarted_ = false;
    bool hexName_ = false;
    int nameLength_ = 0; // characters, or hex digits after "#"
    NameField name_{};

    // The key being read, and the bytes of its text that earlier pieces
    // made; the store takes the key whole once its line ends.
    bool inKey_ = false;
    NameField keyName_{};
    std::string keyText_;
    bool keyHasCodeZero_ = false;
    std::unique_ptr<char[]> scratch_;
    std::size_t scratchUsed_ = 0;
    int escapedHigh_ = 0;

    // The UTF-8 sequence being read.
    Purpose sequenceFor_ = Purpose::text;
    std::size_t sequenceLeft_ = 0;
    std::string sequenceBytes_;

    // The length of the archive's file so far, as Save would write it.
    std::int64_t length_ = 0;
    std::int64_t largestArchive_;
    std::int64_t lastTextLength_ = 0; // of the last table's texts, for its alignment

    std::vector<int> codeZeroLines_;
    int errorLine_ = 0;
    std::string error_;
};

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
        if (state_ == State::text && !crPending_) {
            p = scanText(p, end);
            if (p == end)
                break;
        }
        if (!take(*p++))
            return false;
    }
    flushText();
    return true;
}

// The bytes of a text that stand whole before end, as the byte machine
// below would take them: plain characters, escapes and UTF-8 sequences that
// give a character of the code page. Stops before anything else (a line's
// end, something wrong, an escape or a sequence that the piece cuts), which
// the byte machine then takes. Near the largest archive, it leaves the
// bytes to the byte machine, which counts each.
const unsigned char* Importer::scanText(const unsigned char* p, const unsigned char* end)
{
    const std::int64_t room = (largestArchive_ - length_) / 2; // characters, each 2 bytes in the file
    if (end - p > room)
        end = p + std::max<std::int64_t>(room, 0);
    char* const start = scratch_.get() + scratchUsed_;
    char* out = start;
    while (p < end) {
        const unsigned char byte = *p;
        if (isPlain(byte) && keepsAscii_) {
            *out++ = char(byte);
            ++p;
            continue;
        }
        if (byte == '\\' && end - p >= 2) {
            const unsigned char escaped = p[1];
            if (escaped == '\\' || escaped == 'n' || escaped == 'r' || escaped == 't') {
                *out++ = escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped == 't' ? '\t' : '\\';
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
        // A sequence that the piece cuts is not UTF-8 here: the byte machine
        // takes it.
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
        if (isPlain(byte))
            return keepsAscii_ ? addTextByte(byte) : addCharacter(byte);
        if (byte == '\\') {
            state_ = State::escape;
            return true;
        }
        if (byte >= 0x80)
            return startSequence(byte, Purpose::text);
        return fault("control character " + codePoint(byte) + " must be written as an escape");
    case State::escape: {
        state_ = State::text;
        switch (byte) {
        case '\\': return addTextByte('\\');
        case 'n': return addTextByte('\n');
        case 'r': return addTextByte('\r');
        case 't': return addTextByte('\t');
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

// A character written raw in a text, as its byte in the page. One that the
// page does not hold is composed (NFC) with the character before it, or
// else on its own, so that a text that arrives decomposed (e and U+0301) is
// stored as é where the page holds é.
bool Importer::addCharacter(char32_t ch)
{
    const auto composedOne = [&](std::u32string characters) -> std::optional<unsigned char> {
        const std::u32string composed = utf8::decode(utf8::composed(utf8::encode(characters)));
        const auto stored = composed.size() == 1 ? page_.byte(composed[0]) : std::nullopt;
        return stored && !page_.isControl(*stored) ? stored : std::nullopt;
    };
    if (const auto stored = page_.byte(ch)) {
        if (page_.isControl(*stored))
            return fault("control character " + codePoint(ch) + " must be written as an escape");
        return addTextByte(*stored);
    }
    char* last = scratchUsed_ > 0 ? scratch_.get() + scratchUsed_ - 1 : !keyText_.empty() ? &keyText_.back() : nullptr;
    if (last && !page_.isControl(static_cast<unsigned char>(*last))) {
        if (const auto both = composedOne({page_.character(static_cast<unsigned char>(*last)), ch})) {
            *last = char(*both);
            return true;
        }
    }
    if (const auto alone = composedOne({ch}))
        return addTextByte(*alone);
    return fault("character " + codePoint(ch) + " is not in the code page");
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
            return fault(hexName_ ? hexNameFault
                                  : "name starts or ends with a space (write it as # and 16 hex digits)");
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
        return fault("name starts or ends with a space (write it as # and 16 hex digits)");
    if (nameLength_ == 7)
        return fault("name longer than 7 characters (write it as # and 16 hex digits)");
    name_[std::size_t(nameLength_++)] = char(byte);
    nameStarted_ = true;
    return true;
}

bool Importer::finishName()
{
    const NameField name = hexName_ ? name_ : makeName(std::string(name_.data(), std::size_t(nameLength_)));
    ArchiveStore& archive = *archive_;
    if (header_) {
        state_ = State::afterHeader;
        if (firstHeader_) {
            if (name != mainName)
                return fault("the first key table must be [MAIN]");
            archive.addTable(name);
            // The file header and table 1's directory entry, "TKEY", "TDAT"
            // and their sizes.
            length_ = 8;
        } else {
            if (archive.tableCount() == ArchiveStore::maxTables)
                return fault("more than 100 key tables");
            archive.addTable(name);
            // The block's name field, and the alignment of the block before.
            length_ += 8 + (lastTextLength_ % 4 == 2 ? 2 : 0);
        }
        lastTextLength_ = 0;
        return grow(12 + 16);
    }
    const int table = archive.tableCount();
    if (archive.keyCount(table) == ArchiveStore::maxKeys)
        return fault("more than 3000 keys in key table " + nameNotation(archive.tableName(table)));
    inKey_ = true;
    keyName_ = name;
    keyText_.clear();
    keyHasCodeZero_ = false;
    state_ = State::text;
    // The key entry and the text's ending 0 unit.
    return grow(12 + 2);
}

bool Importer::finishKey()
{
    // A text read whole from one piece goes from the scratch straight into
    // the store.
    std::string_view text(scratch_.get(), scratchUsed_);
    if (!keyText_.empty()) {
        flushText();
        text = keyText_;
    }
    archive_->addKey(archive_->tableCount(), keyName_, text);
    scratchUsed_ = 0;
    lastTextLength_ += 2 * (std::int64_t(text.size()) + 1);
    if (keyHasCodeZero_)
        codeZeroLines_.push_back(line_);
    inKey_ = false;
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

bool Importer::grow(std::int64_t bytes)
{
    length_ += bytes;
    if (length_ > largestArchive_)
        return fault("the archive would be larger than " + std::to_string(largestArchive_)
                     + " bytes, more than its offsets can address");
    return true;
}

ImportResult Importer::finish()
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
        return {nullptr, errorLine_, error_, std::move(codeZeroLines_)};
    return {std::move(archive_), 0, {}, std::move(codeZeroLines_)};
}

} // namespace

ImportResult importText(std::string_view text, std::int64_t largestArchive)
{
    Importer importer(largestArchive);
    importer.feed(text);
    return importer.finish();
}

ImportResult importText(const TextSource& source, std::int64_t largestArchive)
{
    Importer importer(largestArchive);
    std::unique_ptr<char[]> piece(new char[pieceSize]);
    for (;;) {
        const Result<std::size_t> got = source(piece.get(), pieceSize);
        if (!got)
            return {nullptr, 0, got.error().empty() ? "the text could not be read" : got.error(), {}};
        if (*got == 0 || !importer.feed(std::string_view(piece.get(), *got)))
            break;
    }
    return importer.finish();
}

} // namespace exportformat
