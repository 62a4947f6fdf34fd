#include "archive/Utf8.h"
#include "textform/TextFormCharacters.h"
#include "textform/TextImporter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdio>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

namespace tavrendel {

// The byte machine of the import: line ends, names, escapes and UTF-8
// sequences, and the runs of a text that it takes at once.
namespace textform::textimport {

namespace {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

// Whether the processor has SSSE3's byte shuffle, which every x86-64
// processor of the last fifteen years has, but the baseline does not promise.
bool latinShuffles()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// For each set of the eight bytes of a half to drop (bit i for byte i): the
// places of the bytes kept, in order, then 0x80 (which shuffles in a 0); and
// how many are kept.
struct KeptBytes {
    std::array<std::array<std::uint8_t, 8>, 256> places{};
    std::array<std::uint8_t, 256> counts{};
};
constexpr KeptBytes keptBytes = [] {
    KeptBytes kept;
    for (unsigned drop = 0; drop < 256; ++drop) {
        std::size_t n = 0;
        for (unsigned i = 0; i < 8; ++i) {
            if ((drop >> i & 1) == 0)
                kept.places[drop][n++] = std::uint8_t(i);
        }
        kept.counts[drop] = std::uint8_t(n);
        for (; n < 8; ++n)
            kept.places[drop][n] = 0x80;
    }
    return kept;
}();

// Plain ASCII mixed with the two-byte sequences of U+00A0 to U+00FF (C2 A0
// to C3 BF), decoded sixteen bytes at a time into a page that holds all of
// them as themselves: the character of a sequence is its second byte, plus
// 0x40 after C3. Takes blocks of sixteen bytes from p, of the `left` there,
// while each is whole such characters, and the first part of the block that
// is not; returns the bytes taken, out moved past what they made. What out
// points to has room for a byte of each of the `left` bytes.
[[gnu::target("ssse3")]] std::size_t latinRun(const unsigned char* p, std::size_t left, char*& madeEnd)
{
    char* out = madeEnd;
    const __m128i aboveControls = _mm_set1_epi8(0x1F), belowDelete = _mm_set1_epi8(0x7F),
                  backslashes = _mm_set1_epi8('\\'), leadC2 = _mm_set1_epi8(char(0xC2)),
                  leadC3 = _mm_set1_epi8(char(0xC3)), belowLead = _mm_set1_epi8(char(0xC0)),
                  belowA0 = _mm_set1_epi8(char(0xA0)), c3Offset = _mm_set1_epi8(0x40);
    std::size_t taken = 0;
    while (left - taken >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + taken));
        // Compared as signed bytes, those of 0x80 and above are below 0x1F,
        // and the continuation bytes 0x80 to 0xBF below 0xC0.
        const __m128i plain =
            _mm_andnot_si128(_mm_cmpeq_epi8(bytes, backslashes),
                             _mm_and_si128(_mm_cmpgt_epi8(bytes, aboveControls), _mm_cmplt_epi8(bytes, belowDelete)));
        const __m128i isC2 = _mm_cmpeq_epi8(bytes, leadC2), isC3 = _mm_cmpeq_epi8(bytes, leadC3);
        const __m128i lead = _mm_or_si128(isC2, isC3);
        const __m128i afterLead = _mm_slli_si128(lead, 1);
        // After a lead byte a continuation byte (after C2 from A0 on: C2 80
        // to C2 9F are C1 controls); elsewhere plain ASCII or a lead byte.
        const __m128i continues = _mm_andnot_si128(
            _mm_and_si128(_mm_slli_si128(isC2, 1), _mm_cmplt_epi8(bytes, belowA0)), _mm_cmplt_epi8(bytes, belowLead));
        const __m128i fits =
            _mm_or_si128(_mm_and_si128(afterLead, continues), _mm_andnot_si128(afterLead, _mm_or_si128(plain, lead)));
        const unsigned misfits = ~unsigned(_mm_movemask_epi8(fits)) & 0xFFFF;
        std::size_t n = misfits == 0 ? 16 : std::size_t(std::countr_zero(misfits));
        // A lead byte whose continuation is not taken waits for the next.
        if (n > 0 && (unsigned(_mm_movemask_epi8(lead)) >> (n - 1) & 1) != 0)
            --n;
        if (n == 0)
            break;
        // Each lead byte becomes its character; the continuation bytes, and
        // the bytes from n on, are dropped.
        const __m128i characters = _mm_add_epi8(_mm_srli_si128(bytes, 1), _mm_and_si128(isC3, c3Offset));
        const __m128i made = _mm_or_si128(_mm_and_si128(lead, characters), _mm_andnot_si128(lead, bytes));
        const unsigned drop = (unsigned(_mm_movemask_epi8(afterLead)) | 0xFFFFu << n) & 0xFFFF;
        const __m128i low = _mm_shuffle_epi8(
            made, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(keptBytes.places[drop & 0xFF].data())));
        const __m128i high =
            _mm_shuffle_epi8(_mm_srli_si128(made, 8),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(keptBytes.places[drop >> 8].data())));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), low);
        out += keptBytes.counts[drop & 0xFF];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), high);
        out += keptBytes.counts[drop >> 8];
        taken += n;
        if (n < 15)
            break; // a byte of another kind
    }
    madeEnd = out;
    return taken;
}

#else

bool latinShuffles()
{
    return false;
}

std::size_t latinRun(const unsigned char*, std::size_t, char*&)
{
    return 0;
}

#endif

} // namespace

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
    table->latinRuns = table->plainIsItself && latinShuffles();
    for (char32_t ch = 0xA0; ch <= 0xFF; ++ch)
        table->latinRuns &= stored(ch) == std::int16_t(ch);
    table->twoByte.fill(-1);
    for (char32_t ch = 0x80; ch < 0x800; ++ch) {
        const unsigned char sequence[2] = {static_cast<unsigned char>(0xC0 | ch >> 6),
                                           static_cast<unsigned char>(0x80 | (ch & 0x3F))};
        table->twoByte[TextTable::pair(sequence)] = stored(ch);
    }
    table->rows.assign(1, {});
    table->rows[0].fill(-1);
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char32_t ch = page.character(static_cast<unsigned char>(byte));
        if (ch < 0x800 || ch > 0xFFFF || (ch >= 0xD800 && ch <= 0xDFFF)
            || page.isControl(static_cast<unsigned char>(byte)))
            continue;
        std::uint16_t& row = table->rowOf[std::size_t(ch >> 6)];
        if (row == 0) {
            row = std::uint16_t(table->rows.size());
            table->rows.emplace_back().fill(-1);
        }
        table->rows[row][ch & 0x3F] = std::int16_t(byte);
    }
    made = std::move(table);
    madeFor = page.serial();
    return made;
}

namespace {

// For a name of each length below 8: which of the eight bytes of a name
// field are the name's own (all bits set), and what the others hold (a NUL,
// then spaces).
constexpr auto nameKept = [] {
    std::array<NameField, 8> kept{};
    for (std::size_t length = 0; length < 8; ++length) {
        for (std::size_t i = 0; i < length; ++i)
            kept[length][i] = char(0xFF);
    }
    return kept;
}();
const std::array<NameField, 8> nameFill = [] {
    std::array<NameField, 8> fill{};
    for (std::size_t length = 0; length < 8; ++length)
        fill[length] = makeName(std::string(length, '\0'));
    return fill;
}();

// The four bytes at p as one number, the first the lowest.
std::uint32_t fourBytes(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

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

// The value of each pair of hex digits, by the first plus 256 times the
// second as they lie in memory; -1 for any other pair of bytes.
const std::int16_t* hexPairs()
{
    static const std::unique_ptr<const std::int16_t[]> pairs = [] {
        auto made = std::make_unique<std::int16_t[]>(65536);
        for (unsigned first = 0; first < 256; ++first) {
            for (unsigned second = 0; second < 256; ++second) {
                const int high = hexValue(static_cast<unsigned char>(first));
                const int low = hexValue(static_cast<unsigned char>(second));
                made[first | second << 8] = std::int16_t(high < 0 || low < 0 ? -1 : high << 4 | low);
            }
        }
        return std::unique_ptr<const std::int16_t[]>(std::move(made));
    }();
    return pairs.get();
}

// Whether a run of plain ASCII mixed with letters of western languages may
// begin at p, which is not plain.
inline bool latinAt(const TextRuns& tables, const unsigned char* p, const unsigned char* end)
{
    return end - p >= 16 && (*p & 0xFE) == 0xC2 && tables.latinRuns;
}

// The runs of a text from p that the page's tables decode, into out, as
// far as end. Returns where it stopped. Inline in both callers, so that the
// tables stay where the caller holds them.
[[gnu::always_inline]] inline const unsigned char* decodeRuns(const TextRuns& tables, const unsigned char* p,
                                                              const unsigned char* end, char*& out)
{
    const auto* const plain = tables.plain;
    const auto* const twoByte = tables.twoByte;
    const auto* const rows = tables.rows;
    const auto* const rowOf = tables.rowOf;
    const auto* const hexDigits = tables.hexPairs;
    // Each kind of character is taken in a run of its own kind, so that a
    // text of many escapes or of many letters outside ASCII costs one test
    // of its kind for each character.
    while (p < end) {
        const unsigned char byte = *p;
        if (byte < 0x80) {
            if (const int stored = plain[byte]; stored >= 0) {
                if (tables.plainIsItself && end - p >= 8) {
                    // Most of a text: a run of bytes that stand for
                    // themselves, taken many at a time up to the first
                    // that does not. What out points into has room for a
                    // byte of each byte before end, as the scratch has
                    // for every byte of the piece.
                    const std::size_t run = copyPlainRun(p, std::size_t(end - p), out);
                    p += run;
                    out += run;
                    // Letters of western languages among plain bytes go to
                    // decodeText.
                    if (latinAt(tables, p, end))
                        return p;
                    continue;
                }
                *out++ = char(stored);
                ++p;
                continue;
            }
            if (byte != '\\')
                break;
            // A run of \xHH, most escapes of most texts that have any, four
            // bytes at a time. \x00, a NUL that the archive holds as the end
            // of a text, goes to the byte machine, which marks its key.
            for (std::ptrdiff_t fours = (end - p) / 4; fours > 0; --fours) {
                const std::uint32_t four = fourBytes(p);
                const int value = hexDigits[four >> 16];
                if ((four & 0xFFFF) != ('\\' | 'x' << 8) || value <= 0)
                    break;
                *out++ = char(value);
                p += 4;
            }
            // Then \\ \n \r \t, as the page holds their characters. The
            // byte machine refuses a character that the page does not hold,
            // and takes a \x that the piece cuts or that is wrong.
            if (p < end && p[0] == '\\') {
                const int index = end - p >= 2 ? escapeIndex(p[1]) : -1;
                if (index < 0 || tables.escaped[index] < 0)
                    break;
                *out++ = char(tables.escaped[index]);
                p += 2;
            }
            continue;
        }
        // A run of two-byte sequences by the table. A sequence that the
        // piece cuts is not UTF-8 here: the byte machine takes it.
        if (byte >= 0xC2 && byte < 0xE0) {
            const unsigned char* const before = p;
            // Two sequences at a time, then the last one.
            for (std::ptrdiff_t twos = (end - p) / 4; twos > 0; --twos) {
                const int first = twoByte[TextTable::pair(p)];
                const int second = twoByte[TextTable::pair(p + 2)];
                if ((first | second) < 0)
                    break;
                out[0] = char(first);
                out[1] = char(second);
                out += 2;
                p += 4;
            }
            if (end - p >= 2) {
                if (const int stored = twoByte[TextTable::pair(p)]; stored >= 0) {
                    *out++ = char(stored);
                    p += 2;
                }
            }
            if (p == before)
                break;
            continue;
        }
        if (byte >= 0xE0 && byte < 0xF0) {
            // A run of three-byte sequences, each read as four bytes (a
            // text's line end follows its last): one that ends the piece
            // goes to the byte machine.
            const unsigned char* const before = p;
            while (end - p >= 4) {
                const std::uint32_t three = fourBytes(p);
                if ((three & 0xC0C0F0) != 0x8080E0)
                    break;
                const int stored = rows[rowOf[(three & 0x0F) << 6 | (three >> 8 & 0x3F)]][three >> 16 & 0x3F];
                if (stored < 0)
                    break;
                *out++ = char(stored);
                p += 3;
            }
            if (p == before)
                break;
            continue;
        }
        // Four-byte sequences (no single-byte page holds their characters),
        // and what is no UTF-8 here: the byte machine takes them.
        break;
    }
    return p;
}

// Where decodeRuns stopped at letters of western languages after plain
// bytes (é in "téléphone"): the mixture taken together, sixteen bytes at a
// time, where runs of one kind would be a byte or two long, then the runs
// after it.
[[gnu::noinline]] const unsigned char* latinText(const TextRuns& tables, const unsigned char* p,
                                                 const unsigned char* end, char*& out)
{
    do {
        const std::size_t taken = latinRun(p, std::size_t(end - p), out);
        if (taken == 0)
            return p; // a sequence that the page does not hold as such
        p = decodeRuns(tables, p + taken, end, out);
    } while (latinAt(tables, p, end));
    return p;
}

// The runs of a text that the page's tables decode, as decodeRuns takes
// them, with latinText where it stopped at such letters. Out of the loops
// of decodeRuns, whose values would otherwise be kept apart from the
// registers that a call may change.
[[gnu::always_inline]] inline const unsigned char* decodeText(const TextRuns& tables, const unsigned char* p,
                                                              const unsigned char* end, char*& out)
{
    p = decodeRuns(tables, p, end, out);
    if (latinAt(tables, p, end))
        p = latinText(tables, p, end, out);
    return p;
}

// The length of the name of a key line written plainly at p, 1 to 7 name
// characters followed by "=", not beginning or ending with a space, with the
// name as makeName makes it; 0 when the line is no such line.
inline std::size_t plainName(const unsigned char* p, const unsigned char* end, NameField& name)
{
    std::size_t length = 0;
    if (end - p >= 8) {
        length = nameRun(p);
    } else {
        while (p + length < end && isNameByte(p[length]))
            ++length;
    }
    if (length == 0 || length > 7 || p + length == end || p[length] != '=' || p[0] == ' ' || p[length - 1] == ' ')
        return 0;
    // Made whole at once: the eight bytes that the line holds from the name
    // on (its "=" and at least the line's end follow it), with those past
    // the name replaced by a NUL and spaces.
    if (end - p >= 8) {
        std::uint64_t bytes, keep, fill;
        std::memcpy(&bytes, p, 8);
        std::memcpy(&keep, nameKept[length].data(), 8);
        std::memcpy(&fill, nameFill[length].data(), 8);
        bytes = (bytes & keep) | fill;
        std::memcpy(name.data(), &bytes, 8);
    } else {
        name = makeName(std::string_view(reinterpret_cast<const char*>(p), length));
    }
    return length;
}

} // namespace

TextRuns Importer::runs() const
{
    const TextTable& table = *table_;
    return {table.plain.data(), table.twoByte.data(), table.rows.data(),   table.rowOf.data(),
            hexPairs(),         escapedBytes_.data(), table.plainIsItself, table.latinRuns};
}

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
            p = keyLines(p, end);
            if (state_ == State::refused)
                return false;
        }
        if (state_ == State::text && !crPending_) {
            if (scratchUsed_ == 0 && keyText_.empty()) {
                // A text that starts here is decoded straight into the
                // store's room; when its line ends within the piece, the key
                // takes it there. Else what was made goes to the scratch,
                // and the text goes on as any other.
                const std::size_t most = std::min(std::size_t(end - p), mostInRoom);
                char* const room = archive_->textRoom(most);
                std::size_t made = 0;
                const unsigned char* const stop = scanText(p, p + most, room, made);
                const std::ptrdiff_t lineEnd = stop == end                                           ? 0
                                               : *stop == '\n'                                       ? 1
                                               : *stop == '\r' && end - stop >= 2 && stop[1] == '\n' ? 2
                                                                                                     : 0;
                if (lineEnd > 0) {
                    finishKeyFromRoom(made);
                    newLine();
                    p = stop + lineEnd;
                    continue;
                }
                if (made > 0)
                    std::memcpy(scratch_.get(), room, made);
                scratchUsed_ = made;
                p = stop;
            }
            std::size_t made = 0;
            p = scanText(p, end, scratch_.get() + scratchUsed_, made);
            scratchUsed_ += made;
        }
        if (p == end)
            break;
        if (!take(*p++))
            return false;
    }
    flushText();
    return true;
}

// The bytes of a text that stand whole before end, decoded into out (made
// bytes of it) as the byte machine below would take them: plain characters,
// escapes and UTF-8 sequences that give a character of the code page. Stops
// before anything else (a line's end, something wrong, an escape or a
// sequence that the piece cuts, \x00, a character that the page holds only
// composed), which the byte machine then takes. Near the largest archive, it
// leaves the bytes to the byte machine, which counts each.
const unsigned char* Importer::scanText(const unsigned char* p, const unsigned char* end, char* const start,
                                        std::size_t& made)
{
    const std::int64_t room = (largestArchive_ - length_) / 2; // characters, each 2 bytes in the file
    if (end - p > room)
        end = p + std::max<std::int64_t>(room, 0);
    char* out = start;
    p = decodeText(runs(), p, end, out);
    made = std::size_t(out - start);
    length_ += 2 * std::int64_t(made);
    return p;
}

// Key lines written plainly, one after another, as the byte machine would
// take them: a name of 1 to 7 name characters, not beginning or ending with
// a space, "=", and a text decoded straight into the store's room, which the
// key takes when the line ends within the piece. Returns where the first
// byte is that it leaves to the byte machine (a header, a name in hex, a
// name that the piece cuts, something wrong): at a line's start, or in a
// key's text, whose bytes made so far wait in the scratch.
// A key whose line ends here never enters the byte machine's states: it is
// added as its line ends, and nothing marks it (a text that holds \x00
// leaves the runs before its line's end).
const unsigned char* Importer::keyLines(const unsigned char* p, const unsigned char* const end)
{
    assert(state_ == State::lineStart && firstEmptyLine_ == 0);
    // Held here for every line: the stores of the texts' bytes may change
    // any byte as far as the compiler knows. A header goes to the byte
    // machine, so the table stays the same.
    const TextRuns tables = runs();
    const int table = archive_->tableCount();
    for (;;) {
        NameField name;
        const std::size_t nameLength = plainName(p, end, name);
        if (nameLength == 0)
            return p;
        if (archive_->keyCount(table) == ArchiveStore::maxKeys || length_ + keyBytes > largestArchive_) {
            startKey(name); // refuses it
            return p;
        }
        length_ += keyBytes;
        const unsigned char* const text = p + nameLength + 1;
        const std::size_t most = std::min(std::size_t(end - text), mostInRoom);
        char* const room = archive_->textRoom(most);
        const std::int64_t left = std::max<std::int64_t>((largestArchive_ - length_) / 2, 0);
        char* out = room;
        const unsigned char* const stop =
            decodeText(tables, text, text + std::min<std::int64_t>(std::int64_t(most), left), out);
        const auto made = std::size_t(out - room);
        length_ += 2 * std::int64_t(made);
        const std::ptrdiff_t lineEnd = stop == end                                           ? 0
                                       : *stop == '\n'                                       ? 1
                                       : *stop == '\r' && end - stop >= 2 && stop[1] == '\n' ? 2
                                                                                             : 0;
        if (lineEnd == 0) {
            // The text goes on as any other, from the scratch.
            beginText(name);
            if (made > 0)
                std::memcpy(scratch_.get(), room, made);
            scratchUsed_ = made;
            return stop;
        }
        archive_->addKeyFromRoom(table, name, made);
        textAdded(made);
        ++line_;
        p = stop + lineEnd;
    }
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
        return Failure::atLine(error_, errorLine_);
    return std::move(archive_);
}

} // namespace textform::textimport

} // namespace tavrendel
