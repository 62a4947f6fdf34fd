#pragma once

#include "archive/ArchiveStore.h"
#include "archive/CodePage.h"
#include "archive/Result.h"
#include "archive/TextEscapes.h"
#include "archive/Utf8.h"
#include "gxt/GxtFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavrendel {

// The import of the text form, as one pass over its bytes. A state machine
// takes them one at a time, whatever pieces they come in, so that it refuses
// a text at the first byte that breaks the form and never needs more of the
// text than the byte in hand: a line is never held, and a key's text goes
// into the archive as it is read. Runs of plain ASCII in a text, most of
// every text, are copied at once.
//
// The machine that reads the bytes is in TextImportBytes.cpp, what they make
// of the archive (tables, keys, the characters of the code page and the
// archive's length) in TextImportStore.cpp; TextImport.cpp hands it the text.
namespace textform::textimport {

// Large enough that the pieces cost few system calls, small enough to be
// used again and again from the processor's cache.
constexpr std::size_t pieceSize = 256 * 1024;
// The most bytes of a text that are decoded straight into the store's room
// (a text whose line is longer goes through the scratch): the room's length
// then takes two bytes before it in the store, one more than a text shorter
// than 128 characters needs.
constexpr std::size_t mostInRoom = 16383;

using textescapes::hexValue;
using utf8::codePoint;

// What the characters of the text form stand for in a text, computed from
// the page, so that the runs of a text that need no more than a look-up are
// taken at once.
struct TextTable {
    // For each byte below 0x80: the page's byte of its character where the
    // byte stands for itself in a text (printable, not the backslash, and
    // held by the page, not as a control character), otherwise -1.
    std::array<std::int16_t, 128> plain{};
    // For each pair of bytes, by the first plus 256 times the second: the
    // page's byte where the pair is a two-byte sequence of UTF-8 (U+0080 to
    // U+07FF) of a character that the page holds, not as a control
    // character (which must be written as an escape); otherwise -1. One
    // look-up both checks and converts a sequence, as in most texts of
    // languages written outside ASCII.
    std::array<std::int16_t, 65536> twoByte{};
    static std::size_t pair(const unsigned char* p) { return std::size_t(p[0]) | std::size_t(p[1]) << 8; }
    // The characters of three-byte sequences (U+0800 to U+FFFF) that the
    // page holds, not as control characters, with their bytes, in two
    // levels: the lead byte's low 4 bits and the first continuation byte's
    // low 6 name a row of 64 characters (rows[0] holds none), which the last
    // byte's low 6 bits index.
    std::array<std::uint16_t, 1024> rowOf{};
    std::vector<std::array<std::int16_t, 64>> rows;
    // Whether each plain byte is stored as itself (printable ASCII other than
    // the backslash, where the page keeps ASCII), so that a run of them is
    // checked and copied eight bytes at a time.
    bool plainIsItself = false;
    // Whether, besides, the page holds U+00A0 to U+00FF as the bytes of their
    // codes, as windows-1252 and ISO 8859-1 do, so that a text that mixes
    // plain ASCII with the letters of western languages written outside it
    // (two-byte sequences that begin with C2 or C3) is decoded sixteen bytes
    // at a time, where the processor can shuffle bytes.
    bool latinRuns = false;
};

// The table of the page, made once for each page of the run.
std::shared_ptr<const TextTable> textTable(const codepage::Page& page);

// What the runs of a text are decoded through, as plain pointers that a
// caller holds while it writes a text's bytes: a store through a char
// pointer may change any byte as far as the compiler knows, so that what is
// read through the importer would be read again after each.
struct TextRuns {
    const std::int16_t* plain;
    const std::int16_t* twoByte;
    const std::array<std::int16_t, 64>* rows;
    const std::uint16_t* rowOf;
    const std::int16_t* hexPairs; // by TextTable::pair of the two digits
    const int* escaped;           // the bytes of \\ \n \r \t, -1 where the page has none
    bool plainIsItself;
    bool latinRuns;
};

class Importer {
public:
    explicit Importer(std::int64_t largestArchive)
        : archive_(std::make_unique<ArchiveStore>())
        , scratch_(new char[pieceSize])
        , largestArchive_(largestArchive)
    {
    }

    // The text will be about this many bytes long: its texts' characters
    // take at most as many, and a byte for each text's length besides, one
    // for each key line of at least 3 bytes ("K=" and its end).
    void expect(std::uint64_t textBytes)
    {
        const auto bytes = std::size_t(std::min<std::uint64_t>(textBytes, gxt::maxFileLength));
        archive_->expectTexts(bytes + bytes / 3);
    }
    // Takes the next bytes of the text; false once the text is refused.
    bool feed(std::string_view bytes);
    // The text has ended: the archive, or why there is none.
    Result<std::unique_ptr<ArchiveStore>> finish();
    // The lines of the keys read so far whose text holds \x00.
    std::vector<int>& codeZeroLines() { return codeZeroLines_; }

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

    // The byte machine (TextImportBytes.cpp).
    bool feedPiece(const unsigned char* p, const unsigned char* end);
    const unsigned char* scanText(const unsigned char* p, const unsigned char* end, char* out, std::size_t& made);
    const unsigned char* keyLines(const unsigned char* p, const unsigned char* end);
    TextRuns runs() const;
    bool take(unsigned char byte);
    bool endLine();
    bool ordinary(unsigned char byte);
    bool startSequence(unsigned char lead, Purpose purpose);
    bool completeSequence();
    // A text's bytes wait in the scratch until its line or the piece ends.
    bool addText(const char* bytes, std::size_t count);
    bool addTextByte(unsigned char byte)
    {
        const char c = char(byte);
        return addText(&c, 1);
    }
    void flushText();
    bool startName(bool header, bool first);
    bool nameByte(unsigned char byte);

    // What the bytes make of the archive (TextImportStore.cpp).
    bool addCharacter(char32_t ch);
    bool finishName();
    // A key line's name was read: its text follows. This and the two below
    // are taken for every key, and so are inline.
    bool startKey(const NameField& name)
    {
        if (archive_->keyCount(archive_->tableCount()) == ArchiveStore::maxKeys)
            return tooManyKeys();
        beginText(name);
        return grow(keyBytes);
    }
    // What a key takes in the archive's file beside its text's characters:
    // its key entry and the text's ending 0 unit.
    static constexpr std::int64_t keyBytes = 12 + 2;
    // The byte machine takes the text of the key that was started.
    void beginText(const NameField& name)
    {
        inKey_ = true;
        keyName_ = name;
        keyText_.clear();
        keyHasCodeZero_ = false;
        state_ = State::text;
    }
    bool tooManyKeys();
    bool finishKey();
    // The key's text is the first `length` bytes of the store's room.
    void finishKeyFromRoom(std::size_t length)
    {
        archive_->addKeyFromRoom(archive_->tableCount(), keyName_, length);
        keyAdded(length);
    }
    // What every key's end counts, once the store has it.
    void keyAdded(std::size_t length)
    {
        textAdded(length);
        if (keyHasCodeZero_)
            codeZeroLines_.push_back(line_);
        inKey_ = false;
    }
    void textAdded(std::size_t length) { lastTextLength_ += 2 * (std::int64_t(length) + 1); }
    // Counts bytes of the archive's file; false once it would pass the
    // largest archive.
    bool grow(std::int64_t bytes)
    {
        length_ += bytes;
        return length_ <= largestArchive_ || fault(gxt::tooLongReason(largestArchive_));
    }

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
    // What the text form's characters stand for in the page.
    const std::shared_ptr<const TextTable> table_ = textTable(page_);
    // The byte of the character that each of the escapes \\ \n \r \t
    // stands for in the page, -1 when the page has none.
    const std::array<int, 4> escapedBytes_ = [this] {
        std::array<int, 4> bytes{};
        const char32_t characters[4] = {U'\\', U'\n', U'\r', U'\t'};
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto byte = page_.byte(characters[i]);
            bytes[i] = byte ? int(*byte) : -1;
        }
        return bytes;
    }();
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

} // namespace textform::textimport

} // namespace tavrendel
