#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrendel {

// The form of the `editor` fuzz target's input, shared by the target, which
// reads it, and the seeds' generator, which writes scripts in it.
//
// An input is a start-up byte and then commands, each an operation byte and
// its operands. Every byte value means something, so any input is a script:
// a number is taken modulo its range, and an input that ends early reads as
// zeros. The start-up byte is below 128 for a start without a command line;
// otherwise its value modulo the number of file slots names the slot that the
// command line names.
//
// Operands by operation:
//   SelectTable, SelectKey        a number n: entry n % (entries + 1) - 1, -1 being none
//   DoubleClickTable, -Key        a number n: entry n % entries; then an answer
//   AddTable, RenameTable,
//   AddKey, RenameKey,
//   Find, FindNext                an answer (for the input box, if one is shown)
//   Type                          a typed text
//   Load, Save                    a byte: the file slot, modulo the number of slots
//   the others                    none
// A number is two bytes, high byte first, so that every key of a table of
// 3000 can be picked. An answer is a byte n and then n % (maxAnswerTokens + 1) tokens, a typed
// text a byte n and n % (maxTypedTokens + 1) tokens. A token is a byte that
// picks an entry of `tokens` (modulo its size); two of them take their
// character from the bytes that follow instead.
namespace editorscript {

enum class Op : std::uint8_t {
    SelectTable,
    SelectKey,
    AddTable,
    RenameTable,
    RemoveTable,
    DoubleClickTable,
    AddKey,
    RenameKey,
    RemoveKey,
    DoubleClickKey,
    Type,
    Apply,
    Clear,
    Load,
    Save,
    Find,
    FindNext,
    Count
};

// The files that Load and Save name, in a fresh temporary folder for every
// input; each slot starts as the comment says.
enum FileSlot : std::uint8_t {
    FileA,         // no file
    FileB,         // no file
    FileFixture,   // an archive whose names are out of order, in lower case, 8 long, repeated
    FileBroken,    // a file that begins with TABL and ends too soon
    FileEmpty,     // an empty file
    FileNotes,     // a text file, which Save must not replace
    FileHundred,   // an archive of 100 tables
    FileManyKeys,  // an archive whose MAIN holds 3000 keys
    FileNoFolder,  // a name in a folder that does not exist
    FileEmptyName, // the File box left empty
    FileSlotCount
};

inline constexpr std::string_view fileNames[FileSlotCount] = {
    "a.gxt",     "b.gxt",       "fixture.gxt", "broken.gxt",    "empty.gxt",
    "notes.txt", "hundred.gxt", "keys.gxt",    "missing/x.gxt", "",
};

inline constexpr int maxAnswerTokens = 12;
inline constexpr int maxTypedTokens = 40;

// Token 0 is the character U+00XX for the byte XX that follows it; token 1
// the character of the next two bytes, high byte first (U+0000 to U+FFFF,
// with the surrogates moved out of the way, so that the text stays UTF-8).
// The others stand for themselves: letters of both cases, names at and past
// the 7 characters a name keeps, characters of the code page beyond ASCII
// and ones it cannot hold, controls, line breaks of every kind, escapes that
// stand for a character and ones that do not, and two bytes that are no
// UTF-8 at all.
inline constexpr std::size_t latin1Token = 0;
inline constexpr std::size_t bmpToken = 1;
inline constexpr std::string_view tokens[] = {
    "",
    "",
    "A",
    "B",
    "C",
    "Z",
    "a",
    "b",
    "c",
    "z",
    "0",
    "9",
    " ",
    "_",
    "MAIN",
    "main",
    "ABCDEFG",
    "ABCDEFGH",
    "abcdefgx",
    "\u00E9",     // é
    "\u00C9",     // É
    "\u00DF",     // ß
    "\u00FF",     // ÿ
    "\u0161",     // š
    "\u00B5",     // µ
    "\u00F7",     // ÷
    "\u20AC",     // €
    "\u00A0",     // no-break space
    "\u0081",     // which the page holds
    "\u0085",     // which it does not
    "\u0141",     // Ł
    "\u2603",     // ☃
    "\U0001F600", // an emoji, outside the BMP
    "\t",
    "\r",
    "\n",
    "\r\n",
    "\x01",
    std::string_view("\0", 1),
    "\x7F",
    "\u2028",         // line separator
    "\u2029",         // paragraph separator
    "\u27E6",         // ⟦ alone
    "\u27E7",         // ⟧ alone
    "\u27E60A\u27E7", // a lone LF
    "\u27E60D\u27E7", // a lone CR
    "\u27E60d\u27E7", // the same in lower case
    "\u27E600\u27E7", // code 0
    "\u27E609\u27E7", // a tab
    "\u27E681\u27E7",
    "\u27E67F\u27E7",
    "\u27E641\u27E7", // no escape: A has none
    "\u27E60",        // the start of an escape
    "\xFF",
    "\x80",
};
inline constexpr std::size_t tokenCount = std::size(tokens);

// Writes scripts, for the seeds: each call adds one command.
class Script {
public:
    // A start without a command line, or with one that names the slot.
    Script() { bytes_.push_back(0); }
    explicit Script(FileSlot commandLine)
    {
        int value = 128;
        while (value % FileSlotCount != commandLine)
            ++value;
        bytes_.push_back(char(value));
    }

    Script& selectTable(int entry) { return op(Op::SelectTable).entry(entry + 1); }
    Script& selectKey(int entry) { return op(Op::SelectKey).entry(entry + 1); }
    Script& addTable(std::string_view answer) { return op(Op::AddTable).answer(answer); }
    Script& renameTable(std::string_view answer) { return op(Op::RenameTable).answer(answer); }
    Script& removeTable() { return op(Op::RemoveTable); }
    Script& doubleClickTable(int entry, std::string_view answer)
    {
        return op(Op::DoubleClickTable).entry(entry).answer(answer);
    }
    Script& addKey(std::string_view answer) { return op(Op::AddKey).answer(answer); }
    Script& renameKey(std::string_view answer) { return op(Op::RenameKey).answer(answer); }
    Script& removeKey() { return op(Op::RemoveKey); }
    Script& doubleClickKey(int entry, std::string_view answer)
    {
        return op(Op::DoubleClickKey).entry(entry).answer(answer);
    }
    Script& type(std::string_view text) { return op(Op::Type).answer(text, maxTypedTokens); }
    Script& apply() { return op(Op::Apply); }
    Script& clear() { return op(Op::Clear); }
    Script& load(FileSlot slot) { return op(Op::Load).number(slot); }
    Script& save(FileSlot slot) { return op(Op::Save).number(slot); }
    Script& find(std::string_view answer) { return op(Op::Find).answer(answer); }
    Script& findNext(std::string_view answer = {}) { return op(Op::FindNext).answer(answer); }

    const std::string& bytes() const { return bytes_; }

private:
    Script& op(Op op) { return number(int(op)); }
    Script& number(int value)
    {
        bytes_.push_back(char(value));
        return *this;
    }
    Script& entry(int value) { return number(value >> 8).number(value & 0xFF); }
    // The text as tokens: the longest token that starts it each time, or a
    // character token for a character that no token spells. The script's
    // texts are well-formed UTF-8 within the BMP, and no longer than the
    // reader takes.
    Script& answer(std::string_view text, int maxTokens = maxAnswerTokens)
    {
        std::string encoded;
        int count = 0;
        while (!text.empty()) {
            std::size_t best = 0;
            for (std::size_t t = bmpToken + 1; t < tokenCount; ++t) {
                if (text.starts_with(tokens[t]) && tokens[t].size() > tokens[best].size())
                    best = t;
            }
            if (best != 0) {
                encoded.push_back(char(best));
                text.remove_prefix(tokens[best].size());
            } else {
                const auto lead = static_cast<unsigned char>(text[0]);
                const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
                if (length > text.size())
                    throw std::invalid_argument("a script's text is not UTF-8");
                char32_t ch = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
                for (std::size_t i = 1; i < length; ++i)
                    ch = (ch << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
                if (ch < 0x100) {
                    encoded += {char(latin1Token), char(ch)};
                } else {
                    encoded += {char(bmpToken), char(ch >> 8), char(ch & 0xFF)};
                }
                text.remove_prefix(length);
            }
            ++count;
        }
        if (count > maxTokens)
            throw std::invalid_argument("a script's text has more tokens than are read");
        bytes_.push_back(char(count));
        bytes_ += encoded;
        return *this;
    }

    std::string bytes_;
};

} // namespace editorscript

} // namespace tavrendel
