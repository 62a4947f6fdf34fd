#include "CliFixtures.h"
#include "gxt/GxtFormat.h"
#include "support/PageFixtures.h"
#include "support/TempDir.h"
#include "textform/ExportFormat.h"
#include "textform/TextImport.h"
#include "textform/TextImporter.h"

#include <gtest/gtest.h>

#include <random>

namespace tavrendel {

using namespace std::string_literals;
using clifixtures::field;
using clifixtures::StoreBuilder;
using textform::exportText;
using textform::importText;
using textform::nameNotation;

namespace {

void expectSameArchive(const ArchiveStore& a, const ArchiveStore& b)
{
    ASSERT_EQ(a.tableCount(), b.tableCount());
    for (int t = 1; t <= a.tableCount(); ++t) {
        EXPECT_EQ(a.tableName(t), b.tableName(t)) << "table " << t;
        ASSERT_EQ(a.keyCount(t), b.keyCount(t)) << "table " << t;
        for (int k = 1; k <= a.keyCount(t); ++k) {
            EXPECT_EQ(a.keyName(t, k), b.keyName(t, k)) << "table " << t << " key " << k;
            EXPECT_EQ(a.keyText(t, k), b.keyText(t, k)) << "table " << t << " key " << k;
        }
    }
}

std::string importError(const std::string& text)
{
    const auto result = importText(text);
    EXPECT_FALSE(result) << text;
    return std::to_string(result.failure().line) + ": " + result.error();
}

} // namespace

TEST(ExportFormat, WritesTheWorkedExampleOneLineAKey)
{
    StoreBuilder b;
    b.key(makeName("BYE"), "Bye").key(makeName("HI"), "Hi").table(makeName("XTRA")).key(makeName("K1"), "Yo!");
    const std::string text = "[MAIN]\nBYE=Bye\nHI=Hi\n[XTRA]\nK1=Yo!\n";
    EXPECT_EQ(exportText(*b.store), text);

    const auto back = importText(text);
    ASSERT_TRUE(back) << back.failure().line << ": " << back.error();
    expectSameArchive(**back, *b.store);
}

TEST(ExportFormat, NamesTheEditorWouldNotMakeKeepTheirBytesInHex)
{
    const struct {
        std::string bytes;
        std::string notation;
    } cases[] = {
        {"MAIN\0   "s, "MAIN"},
        {"ABCDEFG\0"s, "ABCDEFG"},
        {"a_1 Z\0  "s, "a_1 Z"},
        {"ABCDEFGH"s, "#4142434445464748"},        // no NUL
        {"ABC\0XYZ\0"s, "#4142430058595A00"},      // bytes after the NUL
        {"AB\0\0\0\0\0\0"s, "#4142000000000000"},  // NULs where the editor puts spaces
        {"\0       "s, "#0020202020202020"},       // empty name
        {" AB\0    "s, "#2041420020202020"},       // leading space
        {"AB \0    "s, "#4142200020202020"},       // trailing space
        {"A-B\0    "s, "#412D420020202020"},       // character outside the name set
        {"\xC9T\xC9\0    "s, "#C954C90020202020"}, // accented letters
        {std::string(8, '\0'), "#0000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nameNotation(field(c.bytes)), c.notation);
        StoreBuilder b;
        b.table(field(c.bytes)).key(field(c.bytes), "x");
        const std::string text = "[MAIN]\n[" + c.notation + "]\n" + c.notation + "=x\n";
        EXPECT_EQ(exportText(*b.store), text);
        const auto back = importText(text);
        ASSERT_TRUE(back) << back.failure().line << ": " << back.error();
        EXPECT_EQ((*back)->tableName(2), field(c.bytes)) << c.notation;
        EXPECT_EQ((*back)->keyName(2, 1), field(c.bytes)) << c.notation;
    }
}

TEST(ExportFormat, TextsMapThroughTheCodePageWithEscapes)
{
    const struct {
        std::string bytes;
        std::string line;
    } cases[] = {
        {"", ""},
        {"a=b [c] #d", "a=b [c] #d"},
        {"back\\slash", "back\\\\slash"},
        {"two\nlines\r\n\ttab", "two\\nlines\\r\\n\\ttab"},
        {"nul\0inside"s, "nul\\x00inside"},
        {"\x01\x1F\x7F", "\\x01\\x1F\\x7F"},
        {"\x81\x8D\x8F\x90\x9D", "\\x81\\x8D\\x8F\\x90\\x9D"},                    // the page's C1 controls
        {"\x80\x9F\xA0\xE9\xFF", "\xE2\x82\xAC\xC5\xB8\xC2\xA0\xC3\xA9\xC3\xBF"}, // € Ÿ nbsp é ÿ
        {"ends in spaces  ", "ends in spaces \\x20"},
        {" ", "\\x20"},
    };
    for (const auto& c : cases) {
        StoreBuilder b;
        b.key(makeName("K"), c.bytes);
        const std::string text = "[MAIN]\nK=" + c.line + "\n";
        EXPECT_EQ(exportText(*b.store), text);
        const auto back = importText(text);
        ASSERT_TRUE(back) << back.failure().line << ": " << back.error();
        EXPECT_EQ((*back)->keyText(1, 1), c.bytes) << c.line;
    }
}

TEST(ExportFormat, ExportThenImportKeepsRandomArchivesExactly)
{
    std::mt19937 rng(20240611);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    const auto randomName = [&] {
        if (pick(0, 2) == 0) {
            std::string bytes(8, '\0');
            for (char& c : bytes)
                c = static_cast<char>(pick(0, 255));
            return field(bytes);
        }
        std::string name;
        for (int i = pick(1, 7); i > 0; --i)
            name.push_back("ABCXYZ_019ab "[pick(0, 12)]);
        return makeName(name);
    };
    const auto randomText = [&] {
        std::string text;
        for (int i = pick(0, 40); i > 0; --i)
            text.push_back(static_cast<char>(pick(0, 255)));
        return text;
    };

    for (int round = 0; round < 30; ++round) {
        StoreBuilder b;
        for (int t = pick(1, 6); t > 0; --t) {
            if (t > 1)
                b.table(randomName());
            for (int k = pick(0, 8); k > 0; --k)
                b.key(randomName(), randomText());
        }
        const std::string text = exportText(*b.store);
        const auto back = importText(text);
        ASSERT_TRUE(back) << back.failure().line << ": " << back.error() << "\n" << text;
        expectSameArchive(**back, *b.store);
        EXPECT_EQ(exportText(**back), text);
        EXPECT_EQ(gxt::writeArchive(**back), gxt::writeArchive(*b.store));
    }
}

TEST(ExportFormat, ToleratedFormsImportToTheCanonicalText)
{
    const std::string canonical = "[MAIN]\nK=a\\x20\n[XTRA]\nL=\\n\n";
    const std::string forms[] = {
        "[MAIN]\nK=a\\x20\n[XTRA]\nL=\\n",               // no final line feed
        "[MAIN]\r\nK=a\\x20\r\n[XTRA]\r\nL=\\n\r\n",     // CR LF line ends
        "\xEF\xBB\xBF[MAIN]\nK=a\\x20\n[XTRA]\nL=\\n\n", // byte order mark
        "[MAIN]\nK=a\\x20\n[XTRA]\nL=\\n\n\n\r\n\n",     // empty lines at the end
        "[#4D41494E00202020]\nK=a \n[#5854524100202020]\n#4C00202020202020=\\x0a\n",
    };
    for (const std::string& form : forms) {
        const auto result = importText(form);
        ASSERT_TRUE(result) << result.failure().line << ": " << result.error();
        EXPECT_EQ(exportText(**result), canonical);
    }
}

TEST(ExportFormat, ImportKeepsTheStoreLimits)
{
    std::string tables = "[MAIN]\n";
    for (int t = 2; t <= ArchiveStore::maxTables; ++t)
        tables += "[T" + std::to_string(t) + "]\n";
    ASSERT_TRUE(importText(tables));
    EXPECT_EQ(importError(tables + "[ONEMORE]\n"), "101: more than 100 key tables");

    std::string keys = "[MAIN]\n[BIG]\n";
    for (int k = 1; k <= ArchiveStore::maxKeys; ++k)
        keys += "K" + std::to_string(k) + "=\n";
    const auto full = importText(keys);
    ASSERT_TRUE(full);
    EXPECT_EQ((*full)->keyCount(2), 3000);
    EXPECT_EQ(importError(keys + "EXTRA=\n"), "3003: more than 3000 keys in key table BIG");
}

TEST(ExportFormat, ImportFromASourceReadsPieceByPieceAsFromTheWholeText)
{
    // One text longer than the import's pieces of 256 KiB, so that it is
    // put together from several; pieces of a few bytes split every sequence,
    // escape, the byte order mark and the CR LF line ends.
    std::string longText;
    for (int i = 0; i < 120000; ++i)
        longText += "a\\t\xC3\xA9";
    const std::string texts[] = {
        "",
        "\xEF\xBB\xBF[MAIN]\r\nK=caf\xC3\xA9\r\n[XTRA]\r\nL=\\x41\r\n\r\n",
        "[MAIN]\nK=" + longText + "\nL=end\n",
        "[MAIN]\nK=x\n\nL=y\n",
        "[MAIN]\nK=x\nL=caf\xE9\n",
    };
    for (const std::string& text : texts) {
        const auto whole = importText(text);
        for (const std::size_t pieceSize : {std::size_t(1), std::size_t(3), std::size_t(1) << 20}) {
            std::size_t at = 0;
            const auto piece = importText([&](char* into, std::size_t room) -> Result<std::size_t> {
                const std::size_t n = std::min({room, pieceSize, text.size() - at});
                text.copy(into, n, at);
                at += n;
                return n;
            });
            EXPECT_EQ(piece.failure().line, whole.failure().line) << pieceSize;
            EXPECT_EQ(piece.error(), whole.error()) << pieceSize;
            ASSERT_EQ(piece.ok(), whole.ok()) << pieceSize;
            if (whole) {
                EXPECT_EQ(exportText(**piece), exportText(**whole)) << pieceSize;
            }
        }
    }
    EXPECT_EQ((*importText(texts[2]))->keyText(1, 1).size(), 120000u * 3);

    // A source that fails ends the import with its reason at line 0.
    int calls = 0;
    const auto failed = importText([&](char* into, std::size_t room) -> Result<std::size_t> {
        if (++calls > 1)
            return Failure{"Cannot open t.txt: Input/output error"};
        const std::string_view start = "[MAIN]\nK=x\n";
        return start.copy(into, room);
    });
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.failure().line, 0);
    EXPECT_EQ(failed.error(), "Cannot open t.txt: Input/output error");
}

// The import reads no further than the first byte that breaks the form, and
// holds no line: whatever follows, however long, is never read. Each source
// here would go on for ever.
TEST(ExportFormat, ImportStopsAtTheFirstByteThatBreaksTheForm)
{
    const struct {
        std::string start;
        char then; // repeated for ever after start
        std::int64_t largestArchive;
        std::string error;
        std::int64_t mostRead; // one piece of 256 KiB after the byte refused
    } cases[] = {
        {"", 'x', gxt::maxFileLength, "1: the text must begin with [MAIN]", 256 << 10},
        {"[MAIN]\n", 'K', gxt::maxFileLength, "2: name longer than 7 characters (write it as # and 16 hex digits)",
         256 << 10},
        // Each character of the text is a unit of 2 bytes in the archive.
        {"[MAIN]\nK=", 'a', 1 << 20,
         "2: the archive would be larger than 1048576 bytes, more than its offsets can address",
         (1 << 19) + (256 << 10)},
    };
    for (const auto& c : cases) {
        std::int64_t handedOut = 0;
        const auto result = importText(
            [&](char* into, std::size_t room) -> Result<std::size_t> {
                std::size_t n = 0;
                for (; n < room && handedOut < std::int64_t(c.start.size()); ++n)
                    into[n] = c.start[std::size_t(handedOut++)];
                for (; n < room; ++n, ++handedOut)
                    into[n] = c.then;
                return n;
            },
            c.largestArchive);
        EXPECT_FALSE(result) << c.error;
        EXPECT_EQ(std::to_string(result.failure().line) + ": " + result.error(), c.error);
        EXPECT_LE(handedOut, c.mostRead) << c.error;
    }
}

// The import counts the archive's length as Save lays it out, alignment
// bytes included: the worked example is 132 bytes, and one byte less is
// refused at the line that takes it past, by its text or, for an empty text,
// by its key entry alone.
TEST(ExportFormat, ImportRefusesAnArchiveLongerThanTheLargest)
{
    const struct {
        std::string text;
        std::int64_t length;
    } cases[] = {
        {"[MAIN]\nBYE=Bye\nHI=Hi\n[XTRA]\nK1=Yo!\n", 132},
        {"[MAIN]\nBYE=Bye\nHI=Hi\n[XTRA]\nK1=\n", 126},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto whole = importText(c.text, c.length);
        ASSERT_TRUE(whole) << whole.error();
        EXPECT_EQ(std::int64_t(gxt::writeArchive(**whole).size()), c.length);
        const auto refused = importText(c.text, c.length - 1);
        EXPECT_FALSE(refused);
        EXPECT_EQ(std::to_string(refused.failure().line) + ": " + refused.error(),
                  "5: the archive would be larger than " + std::to_string(c.length - 1)
                      + " bytes, more than its offsets can address");
    }
}

// A \x00 is kept, as the export wrote it, and its line is named for a
// warning: the archive ends the text there.
TEST(ExportFormat, ImportNamesTheLinesOfTextsWithACodeZero)
{
    std::vector<int> codeZeroLines;
    const auto result = importText("[MAIN]\nA=x\\x00y\nB=\\x10\\x000\nC=\\x01\n", gxt::maxFileLength, &codeZeroLines);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(codeZeroLines, (std::vector<int>{2, 3}));
    EXPECT_EQ((*result)->keyText(1, 1), "x\0y"s);
}

TEST(ExportFormat, ARunOfPlainBytesEndsAtTheFirstByteThatIsNot)
{
    // Runs of bytes that stand for themselves are taken sixteen or eight at
    // a time: a byte of every other kind, at every place within the first
    // sixteen and the eight after them, ends the run there, both ways, and
    // so does the end of the text.
    const struct {
        char byte;
        std::string spelled;
    } others[] = {
        {'\0', "\\x00"},          {'\x1F', "\\x1F"}, {'\\', "\\\\"},       {'\x7F', "\\x7F"},    {'\n', "\\n"},
        {'\x80', "\xE2\x82\xAC"}, {'\x81', "\\x81"}, {'\xE9', "\xC3\xA9"}, {'\xFF', "\xC3\xBF"},
    };
    const std::string before = "ABCDEFGHIJKLMNOPQRSTUVWX", after = " ~}klmnopqrstuvwxyz[]^_`{|";
    for (const auto& other : others) {
        for (std::size_t at = 0; at < before.size(); ++at) {
            const std::string text = before.substr(0, at) + other.byte + after.substr(0, 24 - at) + "z";
            const std::string form = before.substr(0, at) + other.spelled + after.substr(0, 24 - at) + "z";
            StoreBuilder b;
            b.key(makeName("K"), text).key(makeName("L"), text.substr(0, at));
            const std::string exported = "[MAIN]\nK=" + form + "\nL=" + before.substr(0, at) + "\n";
            EXPECT_EQ(exportText(*b.store), exported) << int(other.byte) << " at " << at;
            const auto back = importText(exported);
            ASSERT_TRUE(back) << back.failure().line << ": " << back.error();
            EXPECT_EQ((*back)->keyText(1, 1), text) << int(other.byte) << " at " << at;
            EXPECT_EQ((*back)->keyText(1, 2), text.substr(0, at));
        }
    }
}

namespace {

// The import of a text handed over whole, where runs of plain bytes,
// escapes and two-byte sequences are taken at once, and handed over a byte
// at a time, where the byte machine takes every one: both give the same
// archive, or the same refusal at the same line.
void expectSameImportWholeAndByteByByte(const std::string& text)
{
    const auto whole = importText(text);
    std::size_t at = 0;
    const auto byByte = importText([&](char* into, std::size_t room) -> Result<std::size_t> {
        if (room == 0 || at == text.size())
            return std::size_t(0);
        into[0] = text[at++];
        return std::size_t(1);
    });
    ASSERT_EQ(whole.ok(), byByte.ok()) << text << "\n" << (whole ? byByte.error() : whole.error());
    if (!whole) {
        EXPECT_EQ(whole.failure().line, byByte.failure().line) << text;
        EXPECT_EQ(whole.error(), byByte.error()) << text;
        return;
    }
    expectSameArchive(**whole, **byByte);
}

} // namespace

TEST(ExportFormat, RunsTakenAtOnceImportAsTheByteMachineTakesThem)
{
    // Runs of each kind that the import takes at once (plain bytes, escapes,
    // two-byte and three-byte sequences), of every length up to past a word,
    // broken at every place by a byte of each other kind or by the end of
    // the line.
    const std::string runs[] = {"abcdefghijklmnopq", "\\x01\\t\\x7F\\n\\\\\\r\\x00\\x1F\\x81",
                                "\xC3\xA9\xC3\xA0\xC5\x93\xC6\x92\xCB\x86\xC3\xBF\xC2\xA0\xC3\x80",
                                "\xE2\x82\xAC\xE2\x80\x9A\xE2\x80\xA6\xE2\x84\xA2\xE2\x80\x94\xE2\x80\xB9"};
    const std::string breaks[] = {"\n", "z", "\\x41", "\xE2\x82\xAC", "\xC3\xA9",
                                  // Not taken at once: what the byte machine takes or refuses.
                                  "\xC3", "\xC3(", "\xC0\x80", "\xC1\xBF", "\xC4\x80", "\xE2\x82", "\\", "\\x", "\\x4",
                                  "\\xG0", "\\q", "\x01", "\r", "\r\n", "e\xCC\x81", "\xF0\x9F\x98\x80", "\xED\xA0\x80",
                                  "\xE0\x82\xAC", "\xE2\x98\x83", "\xE2\x82\xC3\xA9"};
    for (const std::string& run : runs) {
        for (std::size_t length = 0; length <= run.size(); ++length) {
            for (const std::string& then : breaks)
                expectSameImportWholeAndByteByByte("[MAIN]\nK=" + run.substr(0, length) + then + "\nL=x\n");
            // The run ends the text, and the last line.
            expectSameImportWholeAndByteByByte("[MAIN]\nK=" + run.substr(0, length));
        }
    }
}

TEST(ExportFormat, KeyNamesTakenAtOnceImportAsTheByteMachineTakesThem)
{
    // A key's name is looked at eight bytes at once: every byte next to the
    // bounds of the name characters (letters in either case, digits, _ and
    // the space), at every place of a name of up to eight bytes, imports as
    // the byte machine takes it, accepted or refused alike.
    const std::string names[] = {"AZaz09_ ", " Key", "Key ", "K"};
    const char bytes[] = {'@', '[', '`', '{', '/', ':', '^', '~', '\x7F', '\x80', '\xC3', '\t', '='};
    for (const std::string& name : names) {
        for (std::size_t at = 0; at <= name.size(); ++at) {
            for (const char byte : bytes) {
                const std::string changed = name.substr(0, at) + byte + name.substr(std::min(at + 1, name.size()));
                expectSameImportWholeAndByteByByte("[MAIN]\nA=x\n" + changed + "=x\nZ=y\n");
            }
            expectSameImportWholeAndByteByByte("[MAIN]\nA=x\n" + name.substr(0, at) + "=x\nZ=y\n");
        }
    }
}

TEST(ExportFormat, PlainBytesAmongWesternLettersImportAsTheByteMachineTakesThem)
{
    // Where plain ASCII and the letters of U+00A0 to U+00FF alternate, as in
    // "t\u00E9l\u00E9phone", the import takes them sixteen bytes at a time. A
    // byte or sequence of each other kind at every place of the first blocks
    // (some splitting a letter's two bytes) imports as the byte machine
    // takes it, accepted or refused alike.
    const std::string mixed = "ab t\xC3\xA9l\xC3\xA9phone \xC2\xA0\xC3\x80 la \xC3\xBF\xC2\xBF, "
                              "\xC3\xA0 l'\xC3\xA9t\xC3\xA9 \xC2\xAB\xC3\xB6\xC2\xBB fin";
    const std::string others[] = {"\n",       "\\x41",    "\\\\",     "\x01",         "\x7F",
                                  "\xC2\x80", "\xC2\x9F", "\xC3",     "\xC3z",        "\xA9",
                                  "\xC5\xA0", "\xC4\x80", "\xC1\xBF", "\xE2\x82\xAC", "e\xCC\x81"};
    for (std::size_t at = 0; at <= 40; ++at) {
        for (const std::string& other : others)
            expectSameImportWholeAndByteByByte("[MAIN]\nK=" + mixed.substr(0, at) + other + mixed.substr(at)
                                               + "\nL=x\n");
        // The mixture cut short, at the end of its line and of the text.
        expectSameImportWholeAndByteByByte("[MAIN]\nK=" + mixed.substr(0, at) + "\nL=" + mixed.substr(0, at));
    }
}

// A text is decoded straight into the store when its line ends within the
// piece and it is not too long for the room; otherwise what was decoded
// moves to the scratch and the text goes on. Lines around the room's length,
// ended by LF, CR LF, a lone CR or the end of the text, all import as the
// byte machine takes them.
TEST(ExportFormat, TextsAroundTheRoomsLengthImportAsTheByteMachineTakesThem)
{
    const std::string mixed = "ab\\x01\xC3\xA9\xE2\x82\xAC";
    for (const std::size_t length :
         {std::size_t(0), std::size_t(1), textform::textimport::mostInRoom - 1, textform::textimport::mostInRoom,
          textform::textimport::mostInRoom + 1, std::size_t(40000)}) {
        // Whole sequences and escapes only, then plain letters up to the length.
        std::string text;
        for (std::string chunk = mixed; text.size() + chunk.size() <= length;
             chunk = text.size() % 3 == 0 ? mixed : "plain words ")
            text += chunk;
        text.resize(length, 'x');
        SCOPED_TRACE(length);
        for (const std::string end : {"\n", "\r\n", "\r", ""})
            expectSameImportWholeAndByteByByte("[MAIN]\nK=" + text + end + "L=x" + end + "M=" + text);
    }
}

TEST(ExportFormat, ExportsInEveryPageImportAsTheByteMachineTakesThem)
{
    // In pages that keep ASCII and pages that do not, or that put the text
    // form's own characters elsewhere, the export of texts made mostly of
    // runs (of ASCII, of control characters, of the upper half) imports as
    // the byte machine takes it.
    TempDir dir;
    std::mt19937 rng(20261213);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    std::vector<std::string> pages = pagefixtures::testPages(dir);
    pages.insert(pages.begin(), "windows-1252");
    for (const std::string& name : pages) {
        SCOPED_TRACE(name);
        pagefixtures::ScopedCodePage page(name);
        StoreBuilder b;
        for (int k = 0; k < 40; ++k) {
            std::string text;
            for (int run = pick(0, 6); run > 0; --run) {
                const int kind = pick(0, 2);
                const int low = kind == 0 ? 0x20 : kind == 1 ? 0x00 : 0x80;
                const int high = kind == 0 ? 0x7E : kind == 1 ? 0x1F : 0xFF;
                for (int i = pick(1, 20); i > 0; --i)
                    text.push_back(static_cast<char>(pick(low, high)));
            }
            b.key(makeName("K" + std::to_string(k)), text);
        }
        const std::string text = exportText(*b.store);
        expectSameImportWholeAndByteByByte(text);
        const auto back = importText(text);
        ASSERT_TRUE(back) << back.failure().line << ": " << back.error();
        expectSameArchive(**back, *b.store);
    }
}

} // namespace tavrendel
