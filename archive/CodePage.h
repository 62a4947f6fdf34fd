#pragma once

#include "archive/Result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrendel {

// The archive's characters are single bytes of one code page, the same for
// the whole run: windows-1252 unless another is chosen at start. The page is
// one that glibc's iconv knows by name, or a mapping file in the form of the
// Unicode consortium's mapping tables (the table of the font that draws the
// texts, say). Its table is made once, when the run starts.
//
// Every byte stands for exactly one character and back, so every round trip
// is exact. A byte that the page leaves undefined stands for a character
// that the page holds nowhere else, and is shown and written as the control
// characters are (as an escape of its value):
// - 0x00-0x1F, 0x7F and 0x80-0x9F: the control character of the same value,
//   U+0081 for 0x81 in windows-1252;
// - any other byte HH, or one whose control another byte already is: the
//   private-use character U+10FFHH, among the last 256 of Unicode, which no
//   page of iconv gives and a mapping file may not give.
//
// The window and its dialogs speak UTF-8; the store speaks the code page.
// These functions are the one bridge between the two.
namespace codepage {

// The page of a run for which none was chosen.
constexpr std::string_view defaultPageName = "windows-1252";
// The environment variable that names the page when no option does.
constexpr const char* pageVariable = "TAVRENDEL_CODE_PAGE";

struct Listing; // what a page's source says of each byte

class Page {
public:
    // The page as an option names it: a name that iconv knows, or the path
    // of a mapping file (a name with a slash is always a path; any other is
    // iconv's when iconv knows it). Fails with the reason, naming the line
    // of a mapping file where one is at fault: a page that is not
    // single-byte, a name that is neither, a file that cannot be read or is
    // not a mapping table, or that gives two bytes one character.
    static Result<std::shared_ptr<const Page>> open(const std::string& page);
    static Result<std::shared_ptr<const Page>> fromIconv(const std::string& name);
    // A mapping file is opened only when it is a regular file: a FIFO, a
    // device or a folder is refused before anything is read from it.
    static Result<std::shared_ptr<const Page>> fromMappingFile(const std::string& path);
    // A mapping table already in memory, which messages call `name`.
    static Result<std::shared_ptr<const Page>> fromMappingTable(const std::string& name, std::string_view table);

    // The page as it was named.
    const std::string& name() const { return name_; }
    // Whether the page's table came from a mapping file rather than iconv.
    bool isMappingFile() const { return mappingFile_; }
    // A digest of the characters of all 256 bytes (64-bit FNV-1a, 16 hex
    // digits): two pages with the same entries have the same digest, however
    // they were named.
    const std::string& digest() const { return digest_; }
    // Whether both pages give every byte the same character.
    bool sameEntries(const Page& other) const { return characters_ == other.characters_; }
    // A number that no other page of the run has, for tables made from a page.
    std::uint64_t serial() const { return serial_; }

    char32_t character(unsigned char byte) const { return characters_[byte]; }
    // The byte for a character, or nothing when the page cannot hold it.
    std::optional<unsigned char> byte(char32_t ch) const;
    // Whether the page gives the byte a character of its own.
    bool isDefined(unsigned char byte) const { return defined_[byte]; }
    // Whether the byte is shown as an escape: its character is a control
    // character (C0, DEL, C1) or the byte is undefined.
    bool isControl(unsigned char byte) const { return control_[byte]; }
    // The byte's character in UTF-8.
    std::string_view utf8(unsigned char byte) const { return std::string_view(utf8_[byte].data(), utf8Length_[byte]); }
    // Whether bytes 0x00-0x7F are the ASCII characters, as in most pages.
    bool keepsAscii() const { return keepsAscii_; }

    // The byte's capital: the character that Unicode's simple case mapping
    // gives, when the page holds it; otherwise the byte itself.
    unsigned char upperCase(unsigned char byte) const { return upper_[byte]; }
    const std::array<unsigned char, 256>& upperCases() const { return upper_; }

private:
    Page() = default;
    static Result<std::shared_ptr<const Page>> make(std::string name, const Listing& listing);

    std::string name_;
    bool mappingFile_ = false;
    std::string digest_;
    std::uint64_t serial_ = 0;
    std::array<char32_t, 256> characters_{};
    std::array<bool, 256> defined_{};
    std::array<bool, 256> control_{};
    std::array<std::array<char, 4>, 256> utf8_{};
    std::array<unsigned char, 256> utf8Length_{};
    std::array<unsigned char, 256> upper_{};
    bool keepsAscii_ = false;
    // The byte of each character below U+0100, -1 for none, and the others
    // in the order of their characters.
    std::array<std::int16_t, 256> latin_{};
    std::vector<std::pair<char32_t, unsigned char>> others_;
};

// The page of the run.
const Page& current();
// The same page, to keep.
std::shared_ptr<const Page> currentShared();

// Makes `page` the page of the run and returns the one it replaces (null for
// the default): once at start, before anything reads a text, for a while
// through Using, and in tests.
std::shared_ptr<const Page> use(std::shared_ptr<const Page> page);

// Makes a page the page of the run for as long as it lives, and the one
// before it again when it ends: the PO commands read the source's texts in
// one page and the translation's in another.
class Using {
public:
    explicit Using(std::shared_ptr<const Page> page) : previous_(use(std::move(page))) {}
    ~Using() { use(std::move(previous_)); }
    Using(const Using&) = delete;
    Using& operator=(const Using&) = delete;

private:
    std::shared_ptr<const Page> previous_;
};

// Chooses the page of the run at start: the option's page when one was
// given, otherwise the one that TAVRENDEL_CODE_PAGE names when it is set and
// not empty, otherwise windows-1252. Fails with a message to print when that
// page cannot be used, and then leaves the page as it was.
Result<void> chooseAtStart(const std::optional<std::string>& option);

// Whether the page of the run was chosen (by an option, the variable or
// `use`), rather than windows-1252 taken for want of a choice.
bool isChosen();

// The functions below use the page of the run.

char32_t toUnicode(unsigned char byte);

// The byte for a character, or nothing when the page cannot hold it.
std::optional<unsigned char> fromUnicode(char32_t ch);

// Code page bytes to UTF-8; every byte, NUL included, gives one character.
std::string toUtf8(std::string_view bytes);

// UTF-8 to characters and back (archive/Utf8.h). A malformed sequence gives
// U+FFFD, which no page holds, so it is refused rather than changed
// silently.
std::u32string decodeUtf8(std::string_view utf8);
std::string encodeUtf8(std::u32string_view text);

// The characters of a UTF-8 text as the page is to store them: as they
// are when the page holds them all, otherwise in their composed form (NFC),
// so that é written as e and U+0301 is stored as é. A page that holds a
// combining mark itself keeps text that it can hold in the form it came in,
// so that every text the page shows comes back as the same bytes.
std::u32string toStore(std::string_view utf8);

// Characters to code page bytes. Fails when a character cannot be stored,
// with the first such character, as UTF-8, for its message.
Result<std::string> fromUnicode(std::u32string_view text);
// The same for the characters toStore gives.
Result<std::string> fromUtf8(std::string_view utf8);

// Upper case by the page's letters (Page::upperCase): in windows-1252, a-z,
// the accented lower-case letters à..þ (but ÷) and š, œ, ž, ÿ become their
// capitals; ß, µ, ª and º stay.
unsigned char upperCase(unsigned char byte);
std::string upperCase(std::string_view bytes);

} // namespace codepage

} // namespace tavrendel
