#include "textform/ExportFormat.h"

#include "archive/CodePage.h"
#include "gxt/GxtFiles.h"
#include "textform/TextFormCharacters.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace tavrendel {

// The export works on the bytes themselves: a text is spelled through a
// table of each byte's spelling, into one buffer that is handed on in
// pieces. The largest archive holds 12 million characters, and going through
// a string of code points for each key made it several times slower than
// writing its bytes. The import is in TextImport.h.
namespace textform {
namespace {

constexpr std::string_view hexDigits = "0123456789ABCDEF";

// How a byte of a text is written, in one word so that spelling a byte is
// one look-up: its escape or its character in UTF-8, at most 4 bytes, in
// the low 32 bits (in memory order), two marks above them, and the number
// of those bytes in the top 8 bits, where one shift takes it out.
class Spelling {
public:
    Spelling() = default;
    Spelling(std::string_view spelled, bool space, bool startsRun)
        : word_(std::uint64_t(spelled.size()) << lengthShift | (space ? spaceMark : 0) | (startsRun ? runMark : 0))
    {
        std::uint32_t bytes = 0;
        std::memcpy(&bytes, spelled.data(), std::min<std::size_t>(spelled.size(), 4));
        word_ |= bytes;
    }
    // Writes the 4 bytes at out, of which the first length() count.
    void copyTo(char* out) const
    {
        const auto bytes = std::uint32_t(word_);
        std::memcpy(out, &bytes, 4);
    }
    std::size_t length() const { return std::size_t(word_ >> lengthShift); }
    // The byte is the page's space.
    bool space() const { return (word_ & spaceMark) != 0; }
    // The byte begins a run of plain ASCII bytes spelled as themselves, as
    // where the page keeps ASCII: such a run is found and copied many bytes
    // at a time. None does where the page spells any of them otherwise.
    bool startsRun() const { return (word_ & runMark) != 0; }

private:
    static constexpr int lengthShift = 56;
    static constexpr std::uint64_t spaceMark = std::uint64_t(1) << 40;
    static constexpr std::uint64_t runMark = std::uint64_t(1) << 41;
    std::uint64_t word_ = 0;
};

struct Spellings {
    std::array<Spelling, 256> of;
};

// Made for the page of the run, and made again only when that page changes
// (as in tests that use several).
const Spellings& spellings()
{
    static Spellings spellings;
    static std::uint64_t madeFor = 0;
    const codepage::Page& page = codepage::current();
    if (madeFor != page.serial()) {
        madeFor = page.serial();
        std::array<std::string, 256> spelledAs;
        bool plainIsItself = true;
        // By the byte's character, not its value: in a page that puts the
        // backslash or a line break elsewhere, the text form's own characters
        // are escaped wherever they are.
        for (int byte = 0; byte < 256; ++byte) {
            std::string spelled;
            switch (page.character(static_cast<unsigned char>(byte))) {
            case U'\\': spelled = "\\\\"; break;
            case U'\n': spelled = "\\n"; break;
            case U'\r': spelled = "\\r"; break;
            case U'\t': spelled = "\\t"; break;
            default:
                if (page.isControl(static_cast<unsigned char>(byte)))
                    spelled = {'\\', 'x', hexDigits[byte >> 4], hexDigits[byte & 0xF]};
                else
                    spelled = page.utf8(static_cast<unsigned char>(byte));
            }
            if (isPlainAscii(static_cast<unsigned char>(byte)))
                plainIsItself &= spelled == std::string(1, char(byte));
            spelledAs[std::size_t(byte)] = std::move(spelled);
        }
        for (int byte = 0; byte < 256; ++byte) {
            const auto b = static_cast<unsigned char>(byte);
            spellings.of[std::size_t(byte)] =
                Spelling(spelledAs[std::size_t(byte)], page.character(b) == U' ', plainIsItself && isPlainAscii(b));
        }
    }
    return spellings;
}

// A text's last space is written as the escape of its byte (\x20 in most
// pages), so that an editor that strips trailing blanks cannot change the
// text; four bytes, as that of any byte.
constexpr std::size_t finalSpaceLength = 4;

bool endsInSpace(std::string_view text, const std::array<Spelling, 256>& spelling)
{
    return !text.empty() && spelling[static_cast<unsigned char>(text.back())].space();
}

std::string finalSpace(std::string_view text)
{
    const auto byte = static_cast<unsigned char>(text.back());
    return {'\\', 'x', hexDigits[byte >> 4], hexDigits[byte & 0xF]};
}

// The visible length of a name field when the field is what the editor
// makes of a name that the text form writes plainly, otherwise nothing.
std::optional<std::size_t> plainLength(const NameField& field)
{
    std::size_t length = 0;
    while (length < field.size() && isNameByte(static_cast<unsigned char>(field[length])))
        ++length;
    // The NUL ends the name, so it is no name character.
    if (length == 0 || length == field.size() || field[length] != '\0' || field[0] == ' ' || field[length - 1] == ' ')
        return std::nullopt;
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
        // All 8 bytes, of which the length count: a copy of a known size.
        std::memcpy(out, field.data(), field.size());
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
        const Spellings& spelling = spelling_;
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        std::size_t left = text.size();
        const bool spaceLast = endsInSpace(text, spelling.of);
        if (spaceLast)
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
            const unsigned char* const stop = bytes + n;
            while (bytes < stop) {
                const Spelling s = spelling.of[*bytes];
                if (s.startsRun() && stop - bytes >= 8) {
                    // A run of bytes spelled as themselves, many at a time
                    // up to the first that is not: the room of 4 bytes for
                    // each byte left holds what the run copies.
                    const std::size_t run = copyPlainRun(bytes, std::size_t(stop - bytes), out);
                    bytes += run;
                    out += run;
                    continue;
                }
                s.copyTo(out);
                out += s.length();
                ++bytes;
            }
            used_ = std::size_t(out - buffer_.get());
            left -= n;
        }
        return !spaceLast || put(finalSpace(text));
    }

    bool flush()
    {
        if (used_ > 0 && !sink_(std::string_view(buffer_.get(), used_)))
            return false;
        used_ = 0;
        return true;
    }

private:
    // Looked up once for the whole export: the page does not change in it.
    const Spellings& spelling_ = spellings();
    std::size_t size_;
    std::unique_ptr<char[]> buffer_;
    const gxt::ByteSink& sink_;
    std::size_t used_ = 0;
};

// The exact length of the export, so that a text made in memory is
// allocated once.
std::size_t exportLength(const ArchiveStore& archive)
{
    const auto& spelling = spellings().of;
    char name[17];
    std::size_t length = 0;
    for (int t = 1; t <= archive.tableCount(); ++t) {
        length += 3 + (t == 1 ? 4 : spellName(archive.tableName(t), name));
        for (int k = 1; k <= archive.keyCount(t); ++k) {
            const std::string_view text = archive.keyText(t, k);
            length += spellName(archive.keyName(t, k), name) + 2;
            for (const char c : text)
                length += spelling[static_cast<unsigned char>(c)].length();
            if (endsInSpace(text, spelling))
                length += finalSpaceLength - 1;
        }
    }
    return length;
}

} // namespace

std::string nameNotation(const NameField& field)
{
    char notation[17];
    return std::string(notation, spellName(field, notation));
}

namespace {

bool putHeader(TextOutput& out, bool first, const NameField& name)
{
    return out.put("[") && (first ? out.put("MAIN") : out.putName(name)) && out.put("]\n");
}

bool putKey(TextOutput& out, const NameField& name, std::string_view text)
{
    return out.putName(name) && out.put("=") && out.putText(text) && out.put("\n");
}

bool writeText(const ArchiveStore& archive, TextOutput& out)
{
    for (int t = 1; t <= archive.tableCount(); ++t) {
        if (!putHeader(out, t == 1, archive.tableName(t)))
            return false;
        for (int k = 1; k <= archive.keyCount(t); ++k) {
            if (!putKey(out, archive.keyName(t, k), archive.keyText(t, k)))
                return false;
        }
    }
    return out.flush();
}

// The text written as the archive's file is read, table by table.
class FileText : public gxt::ArchiveVisitor {
public:
    explicit FileText(TextOutput& out) : out_(out) {}
    bool table(const NameField& name) override { return went(putHeader(out_, ++tables_ == 1, name)); }
    bool key(const NameField& name, std::string_view text) override { return went(putKey(out_, name, text)); }
    // The sink stopped the export.
    bool stopped() const { return stopped_; }

private:
    bool went(bool written)
    {
        stopped_ |= !written;
        return written;
    }
    TextOutput& out_;
    int tables_ = 0;
    bool stopped_ = false;
};

} // namespace

Result<bool> exportFile(const std::string& archiveFile, const gxt::ByteSink& sink)
{
    TextOutput out(sink, TextOutput::pieceSize);
    FileText text(out);
    if (Result<void> read = gxt::visitFile(archiveFile, text); !read)
        return read.failure();
    return !text.stopped() && out.flush();
}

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

} // namespace textform

} // namespace tavrendel
