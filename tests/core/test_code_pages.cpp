#include "CliFixtures.h"
#include "archive/CodePage.h"
#include "archive/TextEscapes.h"
#include "archive/Utf8.h"
#include "cli/ArchiveCheck.h"
#include "cli/CodePageOption.h"
#include "editor/CommandLine.h"
#include "editor/KeySearch.h"
#include "editor/NameEntry.h"
#include "po/PoText.h"
#include "support/FakeControls.h"
#include "support/PageFixtures.h"
#include "support/SystemWords.h"
#include "textform/ExportFormat.h"
#include "textform/TextImport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

namespace tavrendel {

using namespace std::string_literals;
using pagefixtures::ScopedCodePage;

namespace {

// Bytes of the page of the run from readable UTF-8.
std::string bytes(std::string_view utf8)
{
    const Result<std::string> encoded = codepage::fromUtf8(utf8);
    EXPECT_TRUE(encoded.ok()) << utf8 << ": " << encoded.error();
    return encoded ? *encoded : std::string();
}

std::string everyByte()
{
    std::string every;
    for (int b = 0; b < 256; ++b)
        every.push_back(char(b));
    return every;
}

// The archive of one key K whose text is `text`, as the text form reads it.
Result<std::unique_ptr<ArchiveStore>> importKey(const std::string& escaped)
{
    return textform::importText("[MAIN]\nK=" + escaped + "\n");
}

using systemwords::ScopedVariable;

// Why a name that is neither a page the program knows nor a file is refused:
// the pages are iconv's, or where there is none those built in.
#ifdef _WIN32
const std::string unknownPage = "no code page of that name is built in, and no file has that name";
#else
const std::string unknownPage = "iconv knows no code page of that name, and no file has that name";
#endif

} // namespace

TEST(CodePages, EveryByteComesBackThroughTheTextBoxThePoAndTheTextForm)
{
    TempDir dir;
    const std::string every = everyByte();
    for (const std::string& name : pagefixtures::testPages(dir)) {
        SCOPED_TRACE(name);
        ScopedCodePage page(name);
        std::set<char32_t> characters;
        std::string keys = "[MAIN]\n";
        for (int b = 0; b < 256; ++b) {
            const std::string one(1, char(b));
            EXPECT_TRUE(characters.insert(codepage::toUnicode(static_cast<unsigned char>(b))).second) << "byte " << b;
            const std::string shown = textescapes::toShown(codepage::toUtf8(one));
            const Result<std::string> typed = codepage::fromUtf8(textescapes::fromTyped(shown));
            EXPECT_EQ(typed ? *typed : typed.error(), one) << "text box, byte " << b << " shown as " << shown;
            const Result<std::string> po = po::toBytes(po::fromBytes(one));
            EXPECT_EQ(po ? *po : po.error(), one) << "PO, byte " << b;
        }
        // A whole text of every byte, in each form.
        const Result<std::string> typed =
            codepage::fromUtf8(textescapes::fromTyped(textescapes::toShown(codepage::toUtf8(every))));
        EXPECT_EQ(typed ? *typed : typed.error(), every);
        const Result<std::string> po = po::toBytes(po::fromBytes(every));
        EXPECT_EQ(po ? *po : po.error(), every);
        clifixtures::StoreBuilder b;
        b.key(makeName("ALL"), every);
        for (int byte = 0; byte < 256; ++byte)
            b.key(makeName("K"), std::string(1, char(byte)));
        const std::string text = textform::exportText(*b.store);
        const auto imported = textform::importText(text);
        ASSERT_TRUE(imported) << imported.failure().line << ": " << imported.error();
        EXPECT_EQ((*imported)->keyText(1, 1), every);
        for (int byte = 0; byte < 256; ++byte)
            EXPECT_EQ((*imported)->keyText(1, byte + 2), std::string(1, char(byte))) << "byte " << byte;
        EXPECT_EQ(textform::exportText(**imported), text);
    }
}

TEST(CodePages, ShowEachByteAsItsCharacterOrAsAnEscape)
{
    TempDir dir;
    const std::string font = dir.add("made-up-font.txt", pagefixtures::madeUpFont());
    const struct {
        std::string page;
        unsigned char byte;
        std::string shown;    // in the text box and the PO
        std::string textForm; // in the text form
    } cases[] = {
        {"windows-1252", 0x81, "\u27E681\u27E7", "\\x81"}, // undefined: its C1 control
        {"windows-1252", 0x80, "\u20AC", "\u20AC"},
        {"windows-1250", 0xB3, "\u0142", "\u0142"}, // ł
        {"windows-1250", 0x83, "\u27E683\u27E7", "\\x83"},
        {"windows-1251", 0xFF, "\u044F", "\u044F"}, // я
        {"windows-1251", 0x98, "\u27E698\u27E7", "\\x98"},
        {"windows-1253", 0xDC, "\u03AC", "\u03AC"},        // ά
        {"windows-1253", 0xAA, "\u27E6AA\u27E7", "\\xAA"}, // undefined outside the controls
        {"KOI8-R", 0xF1, "\u042F", "\u042F"},              // Я
        {"KOI8-R", 0x7F, "\u27E67F\u27E7", "\\x7F"},
        {"ISO-8859-7", 0xE1, "\u03B1", "\u03B1"},        // α
        {"ISO-8859-7", 0x85, "\u27E685\u27E7", "\\x85"}, // a C1 control the page holds
        {"ISO-8859-7", 0xFF, "\u27E6FF\u27E7", "\\xFF"},
        {font, 0x40, "\u00C9", "\u00C9"},        // É where ASCII has @
        {font, 0x89, "\uE000", "\uE000"},        // the font's button
        {font, 0x88, "\u27E688\u27E7", "\\x88"}, // U+0081, a control at another byte
        {font, 0x81, "\u27E681\u27E7", "\\x81"}, // undefined, and its control is taken
        {font, 0x01, "\u27E601\u27E7", "\\x01"}, // not listed
        {font, 0xBF, "\u27E6BF\u27E7", "\\xBF"}, // given U+FFFD
        {font, 0xC0, "\u0410", "\u0410"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page + " byte " + std::to_string(c.byte));
        ScopedCodePage page(c.page);
        const std::string one(1, char(c.byte));
        EXPECT_EQ(textescapes::toShown(codepage::toUtf8(one)), c.shown);
        EXPECT_EQ(po::fromBytes(one), c.shown);
        clifixtures::StoreBuilder b;
        b.key(makeName("K"), one);
        EXPECT_EQ(textform::exportText(*b.store), "[MAIN]\nK=" + c.textForm + "\n");
        EXPECT_EQ(codepage::current().isControl(c.byte), c.shown.starts_with("\u27E6"));
    }
}

TEST(CodePages, UpperCaseByUnicodesSimpleMappingWhenThePageHoldsTheCapital)
{
    TempDir dir;
    const std::string font = dir.add("made-up-font.txt", pagefixtures::madeUpFont());
    const struct {
        std::string page;
        std::string lower, upper; // UTF-8
    } cases[] = {
        {"windows-1250", "\u0142", "\u0141"}, // ł Ł
        {"windows-1251", "\u044F", "\u042F"}, // я Я
        {"windows-1253", "\u03AC", "\u0386"}, // ά Ά
        {"windows-1253", "\u00B5", "\u039C"}, // µ becomes Μ where the page holds it
        {"windows-1252", "\u00B5", "\u00B5"}, // but stays in windows-1252
        {"windows-1252", "\u00DF", "\u00DF"}, // ß has no simple capital
        {"windows-1252", "\u00FF", "\u0178"}, // ÿ Ÿ
        {"ISO-8859-1", "\u00FF", "\u00FF"},   // ... and stays where Ÿ is missing
        {"KOI8-R", "\u0451", "\u0401"},       // ё Ё
        {"windows-1254", "\u0131", "I"},      // dotless ı
        {"windows-1254", "i", "I"},           // not İ: the simple mapping
        {font, "\u044F", "\u042F"},           // я Я
        {font, "\u0161", "\u0160"},           // š Š
        {font, "\u00C9", "\u00C9"},           // É stays
        {font, "\u00DF", "\u00DF"},           // ß stays though the font has ẞ
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page + " " + c.lower);
        ScopedCodePage page(c.page);
        const std::string lower = bytes(c.lower), upper = bytes(c.upper);
        EXPECT_EQ(codepage::upperCase(lower), upper);
        const Result<std::string> name = nameentry::makeNewName(c.lower);
        EXPECT_EQ(name ? *name : name.error(), upper);
        // check warns about a name with a letter that upper-cases.
        clifixtures::StoreBuilder b;
        b.key(makeName(lower), "");
        const std::vector<std::string> warnings = cli::checkArchive(*b.store, "");
        const std::string warning =
            "table 1 MAIN, key 1 " + textform::nameNotation(makeName(lower)) + ": name has lower-case letters";
        EXPECT_EQ(std::find(warnings.begin(), warnings.end(), warning) != warnings.end(), lower != upper);
    }
}

TEST(CodePages, DecomposedTextIsComposedOnEveryWayIn)
{
    const struct {
        std::string page;
        std::string arriving; // UTF-8, decomposed
        std::string stored;   // UTF-8 of what the page stores
    } cases[] = {
        {"windows-1252", "Cafe\u0301", "Caf\u00E9"},
        {"windows-1252", "A\u030A and \u00C5", "\u00C5 and \u00C5"},
        {"windows-1251", "\u0438\u0306\u0435\u0308", "\u0439\u0451"}, // й ё
        {"windows-1253", "\u03B1\u0301", "\u03AC"},                   // ά
        // windows-1258 holds the combining acute: text it can hold stays as
        // it came, so that what it shows comes back as the same bytes.
        {"windows-1258", "e\u0301", "e\u0301"},
        // Only what it cannot hold is composed: ê, whose U+0302 it lacks, and
        // not the A and U+0300 before it.
        {"windows-1258", "A\u0300e\u0302", "A\u0300\u00EA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page + " " + c.arriving);
        ScopedCodePage page(c.page);
        const std::string stored = bytes(c.stored);
        // The text box: Apply stores what was typed.
        Session session;
        session.store().addKey(1, makeName("K"));
        session.Keytables.userSelect(0);
        session.Keys.userSelect(0);
        session.keyText.value = c.arriving;
        session.editor.applyText_Click();
        EXPECT_TRUE(session.dialogs.messages.empty());
        EXPECT_EQ(session.store().keyText(1, 1), stored) << "text box";
        // A name, cut to 7 characters after composing.
        const Result<std::string> name = nameentry::makeNewName(c.arriving);
        EXPECT_EQ(name ? *name : name.error(), codepage::upperCase(stored.substr(0, 7))) << "name";
        // A msgstr.
        const Result<std::string> po = po::toBytes(c.arriving);
        EXPECT_EQ(po ? *po : po.error(), stored) << "PO";
        // A line of the text form.
        const auto imported = importKey(c.arriving);
        ASSERT_TRUE(imported) << imported.error();
        EXPECT_EQ((*imported)->keyText(1, 1), stored) << "text form";
        // Find's answer.
        const Result<keysearch::Pattern> pattern = keysearch::Pattern::fromAnswer(c.arriving);
        ASSERT_TRUE(pattern.ok()) << pattern.error();
        EXPECT_TRUE(pattern->inText(stored)) << "Find";
    }

    // A character that has no composed form in the page is still refused.
    ScopedCodePage page("windows-1252");
    EXPECT_EQ(codepage::fromUtf8("q\u0301").error(), "\u0301");
    EXPECT_EQ(nameentry::makeNewName("q\u0301").error(), "Name has characters that cannot be stored: \u0301");
    // The same character is shown the same way by the PO and the text form.
    EXPECT_EQ(po::toBytes("q\u0301").error(), "character \u0301 (U+0301) is not in the code page windows-1252");
    EXPECT_EQ(importKey("q\u0301").error(), "character \u0301 (U+0301) is not in the code page windows-1252");

    // Where the page does not keep ASCII, an ASCII character is looked up too.
    TempDir dir;
    const std::string fontFile = dir.add("made-up-font.txt", pagefixtures::madeUpFont());
    ScopedCodePage font(fontFile);
    EXPECT_EQ(importKey("a@b").error(), "character @ (U+0040) is not in the code page " + fontFile);
    EXPECT_EQ((*importKey("a\u00C9b"))->keyText(1, 1), "a@b");
}

TEST(CodePages, FindFoldsCaseByThePage)
{
    TempDir dir;
    const std::string font = dir.add("made-up-font.txt", pagefixtures::madeUpFont());
    const struct {
        std::string page;
        std::string text, answer;
        bool found;
    } cases[] = {
        {"windows-1251", "\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440",
         "\u041F\u0420\u0418\u0412\u0415\u0422", true},
        {"windows-1251", "\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440", "\u041C\u0418\u0420", true},
        {"windows-1251", "\u041F\u0440\u0438\u0432\u0435\u0442", "\u043F\u043E\u043A\u0430", false},
        {"windows-1253", "\u0386\u03BB\u03C6\u03B1", "\u03AC\u03BB\u03C6\u03B1", true},
        {"windows-1250", "\u0141\u00F3d\u017A", "\u0142\u00D3D\u0179", true},
        {"windows-1252", "Stra\u00DFe", "STRASSE", false},
        {"windows-1252", "Stra\u00DFe", "STRA\u00DFE", true},
        {"windows-1252", "\u00FF", "\u0178", true},
        {font, "\u044F\u0431\u043B\u043E\u043A\u043E", "\u042F\u0411\u041B\u041E\u041A\u041E", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page + " " + c.answer);
        ScopedCodePage page(c.page);
        const Result<keysearch::Pattern> pattern = keysearch::Pattern::fromAnswer(c.answer);
        ASSERT_TRUE(pattern.ok()) << pattern.error();
        EXPECT_EQ(pattern->inText(bytes(c.text)), c.found);
    }
}

TEST(CodePages, APageThatCannotBeUsedIsRefusedWithTheReason)
{
    TempDir dir;
    const struct {
        std::string page;
        std::string reason; // after "Cannot use the code page PAGE: "
    } cases[] = {
        {"no-such-page", unknownPage},
#ifdef _WIN32
        // Only single-byte pages are built in.
        {"UTF-8", unknownPage},
        {"SHIFT_JIS", unknownPage},
#else
        {"UTF-8", "it is not a single-byte page: byte 0xC2 begins a longer sequence"},
        {"SHIFT_JIS", "it is not a single-byte page: byte 0x81 begins a longer sequence"},
        {"TSCII", "it is not a single-byte page: byte 0x82 is more than one character"},
#endif
        // A mapping table is read through the C library, in its words.
        {dir.file("missing.txt"), "No such file or directory"},
#ifdef _WIN32
        // A name with Windows' own separators only is a file's too.
        {std::filesystem::path(dir.file("missing.txt")).make_preferred().string(), "No such file or directory"},
#endif
        {dir.path(), "Is a directory"},
    };
    for (const auto& c : cases) {
        const auto page = codepage::Page::open(c.page);
        ASSERT_FALSE(page.ok()) << c.page;
        EXPECT_EQ(page.error(), "Cannot use the code page " + c.page + ": " + c.reason);
    }
    EXPECT_EQ(codepage::Page::open("").error(), "Cannot use the code page \"\": the name is empty");
    // iconv would take a blank name for the locale's character set.
    EXPECT_EQ(codepage::Page::open(" ").error(), "Cannot use the code page \" \": the name is blank");
#ifndef _WIN32
    // A mapping file is read only from a regular file: a FIFO is refused at
    // once, not waited on, and so is a device. (Windows has no FIFO in its
    // folders.)
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& special : {fifo, std::string("/dev/null")})
        EXPECT_EQ(codepage::Page::open(special).error(),
                  "Cannot use the code page " + special
                      + ": not a regular file (a mapping table is read only from a file)");
#endif

    const struct {
        std::string table;
        std::string reason;
    } files[] = {
        {"0x41\t0x0041\n0x42\t0x0042\n0xC1\t0x0041\n",
         "line 3: bytes 0x41 and 0xC1 are both U+0041 (the first on line 1)"},
        {"0xC1\t0x0041\r\n#\r\n0x41\t0x0041\r\n", "line 3: bytes 0xC1 and 0x41 are both U+0041 (the first on line 1)"},
        {"0x41\t0x0041\n0x41\t0x0042\n", "line 2: byte 0x41 is listed again (first on line 1)"},
        {"0x41 A\n", "line 1: not a line of a mapping table (0xHH, a tab, 0xUUUU and a #comment)"},
        {"0x41\t0x0041\tA\n", "line 1: not a line of a mapping table (0xHH, a tab, 0xUUUU and a #comment)"},
        {"\x01\x02\x03\n", "line 1: not a line of a mapping table (0xHH, a tab, 0xUUUU and a #comment)"},
        {"# a table of a page of two bytes\n0x8140\t0x3000\n",
         "line 2: 0x8140 is more than one byte: a mapping file of a single-byte page lists the bytes 0x00 to 0xFF"},
        {"0x41\t0x0041+0x0301\n", "line 1: byte 0x41 is more than one character"},
        {"0x41\t0xD800\n", "line 1: U+D800 is not a character"},
        {"0x41\t0x110000\n", "line 1: U+110000 is not a character"},
        {"0x41\t0x10FF41\n", "line 1: U+10FF41 is kept for the undefined bytes (U+10FF00 to U+10FFFF)"},
        {"# only comments\n0x81\t#UNDEFINED\n", "the file gives no byte a character"},
        // The program's own marks: the brackets of an escape and the line
        // breaks of typed text would not come back as their bytes.
        {"0x41\t0x0041\n0x81\t0x27E6\n",
         "line 2: byte 0x81 is U+27E6, which the program keeps for its own marks (the brackets of an escape and the "
         "line breaks of typed text)"},
        {"0x82\t0x27E7\n", "line 1: byte 0x82 is U+27E7, which the program keeps for its own marks (the brackets of "
                           "an escape and the line breaks of typed text)"},
        {"#\n#\n0x0A\t0x2028\n", "line 3: byte 0x0A is U+2028, which the program keeps for its own marks (the "
                                 "brackets of an escape and the line breaks of typed text)"},
        {"0x0D\t0x2029\n", "line 1: byte 0x0D is U+2029, which the program keeps for its own marks (the brackets of "
                           "an escape and the line breaks of typed text)"},
        {std::string(1024 * 1024 + 1, '#'), "the file is larger than a mapping table can be (1 MiB)"},
    };
    for (const auto& f : files) {
        const std::string path = dir.add("table.txt", f.table);
        const auto page = codepage::Page::open(path);
        ASSERT_FALSE(page.ok()) << f.table.substr(0, 40);
        EXPECT_EQ(page.error(), "Cannot use the code page " + path + ": " + f.reason);
    }

    // A name without a slash is a file when iconv does not know it.
    const std::filesystem::path current = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    dir.add("font.txt", pagefixtures::madeUpFont());
    const auto byName = codepage::Page::open("font.txt");
    std::filesystem::current_path(current);
    ASSERT_TRUE(byName.ok()) << byName.error();
    EXPECT_EQ((*byName)->character(0x40), U'\u00C9');

    // A page is known by its entries: the same table under another name has
    // the same digest, and one entry changed gives another.
    const auto copy = codepage::Page::open(dir.add("copy.txt", pagefixtures::madeUpFont()));
    const auto changed = codepage::Page::open(dir.add("changed.txt", pagefixtures::madeUpFont() + "0x8B\t0x00A9\n"));
    ASSERT_TRUE(copy && changed);
    EXPECT_TRUE((*copy)->isMappingFile());
    EXPECT_EQ((*copy)->digest(), (*byName)->digest());
    EXPECT_TRUE((*copy)->sameEntries(**byName));
    EXPECT_NE((*changed)->digest(), (*byName)->digest());
    EXPECT_EQ((*byName)->digest().size(), 16u);
    const auto cp1251 = codepage::Page::open("CP1251"), windows1251 = codepage::Page::open("windows-1251");
    EXPECT_EQ((*cp1251)->digest(), (*windows1251)->digest());
    EXPECT_FALSE((*cp1251)->isMappingFile());
}

TEST(CodePages, TheOptionOrElseTheEnvironmentChoosesThePageAtStart)
{
    const struct {
        std::optional<std::string> option, variable;
        std::string page; // the page chosen, or the message
    } cases[] = {
        {std::nullopt, std::nullopt, "windows-1252"},
        {std::nullopt, "", "windows-1252"},
        {std::nullopt, "windows-1251", "windows-1251"},
        {"KOI8-R", "windows-1251", "KOI8-R"},
        {"KOI8-R", "bogus", "KOI8-R"},
        {std::nullopt, "bogus", "Cannot use the code page bogus (from TAVRENDEL_CODE_PAGE): " + unknownPage},
        {"bogus", "windows-1251", "Cannot use the code page bogus: " + unknownPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option.value_or("(no option)") + ", " + c.variable.value_or("(not set)"));
        ScopedCodePage before("ISO-8859-1");
        ScopedVariable variable(codepage::pageVariable, c.variable);
        const Result<void> chosen = codepage::chooseAtStart(c.option);
        EXPECT_EQ(chosen ? codepage::current().name() : chosen.error(), c.page);
        if (!chosen) {
            EXPECT_EQ(codepage::current().name(), "ISO-8859-1"); // left as it was
        } else {
            // windows-1252 for want of a choice is no choice (po2gxt then
            // takes the page that its PO names).
            EXPECT_EQ(codepage::isChosen(), c.option || !c.variable.value_or("").empty());
        }
    }
}

TEST(CodePages, TheToolTakesItsOptionFromAnyPlaceBeforeTheEndOfOptions)
{
    using Args = std::vector<std::string>;
    const struct {
        Args given;
        std::string page; // or the message
        Args rest;
    } cases[] = {
        {{"export", "a.gxt"}, "windows-1252", {"export", "a.gxt"}},
        {{"--code-page", "windows-1251", "export", "a.gxt"}, "windows-1251", {"export", "a.gxt"}},
        {{"export", "--code-page=KOI8-R", "a.gxt", "-"}, "KOI8-R", {"export", "a.gxt", "-"}},
        {{"export", "--code-page", "bogus", "--code-page", "KOI8-R", "a"}, "KOI8-R", {"export", "a"}},
        {{"export", "--", "--code-page", "x"}, "windows-1252", {"export", "--", "--code-page", "x"}},
        {{"export", "--code-pages"}, "windows-1252", {"export", "--code-pages"}},
        {{"export", "--code-page"},
         "tavrendel-cli: --code-page needs a code page\nTry 'tavrendel-cli export --help'.",
         {}},
        {{"export", "--code-page", "bogus", "a"}, "Cannot use the code page bogus: " + unknownPage, {}},
    };
    for (const auto& c : cases) {
        ScopedCodePage before("windows-1252");
        ScopedVariable variable(codepage::pageVariable, std::nullopt);
        Args args = c.given;
        const Result<void> chosen = cli::chooseCodePage(args);
        EXPECT_EQ(chosen ? codepage::current().name() : chosen.error(), c.page) << c.given.size();
        if (chosen) {
            EXPECT_EQ(args, c.rest);
        }
    }
}

TEST(CodePages, TheEditorTakesItsOptionOnlyAtTheStartOfItsCommandLine)
{
    const struct {
        std::vector<const char*> arguments; // after the program's name
        std::optional<std::string> page;    // or the message, as error
        std::string archive;
        std::string error;
    } cases[] = {
        {{}, std::nullopt, "", ""},
        {{"a.gxt"}, std::nullopt, "a.gxt", ""},
        {{"--code-page", "windows-1251", "my", "texts.gxt"}, "windows-1251", "my texts.gxt", ""},
        {{"--code-page=KOI8-R", "\"my texts.gxt\""}, "KOI8-R", "my texts.gxt", ""},
        {{"--code-page", "x"}, "x", "", ""},
        {{"--code-page="}, "", "", ""},
        {{"a.gxt", "--code-page", "x"}, std::nullopt, "a.gxt --code-page x", ""},
        {{"--code-pages"}, std::nullopt, "--code-pages", ""},
        {{"--code-page"}, std::nullopt, "", "--code-page needs a code page"},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv{const_cast<char*>("tavrendel")};
        for (const char* argument : c.arguments)
            argv.push_back(const_cast<char*>(argument));
        argv.push_back(nullptr);
        int argc = int(argv.size()) - 1;
        const auto page = takeCodePage(argc, argv.data());
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        if (!c.error.empty()) {
            EXPECT_EQ(page.error(), c.error);
            continue;
        }
        ASSERT_TRUE(page.ok()) << page.error();
        EXPECT_EQ(*page, c.page);
        EXPECT_EQ(commandLineText(argc, argv.data()), c.archive);
        EXPECT_EQ(argv[std::size_t(argc)], nullptr);
    }
}

TEST(Utf8, OneDecoderRefusesWhatIsNotUtf8EverywhereTextComesIn)
{
    const struct {
        std::string text;
        char32_t ch; // the one character, or notUtf8
    } cases[] = {
        {"A", U'A'},
        {"\xC2\x80", 0x80},
        {"\xDF\xBF", 0x7FF},
        {"\xE0\xA0\x80", 0x800},
        {"\xED\x9F\xBF", 0xD7FF},
        {"\xEE\x80\x80", 0xE000},
        {"\xEF\xBF\xBF", 0xFFFF},
        {"\xF0\x90\x80\x80", 0x10000},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF},
        {"\xC0\x80", utf8::notUtf8},         // overlong NUL
        {"\xC1\x81", utf8::notUtf8},         // overlong A
        {"\xE0\x9F\xBF", utf8::notUtf8},     // overlong U+07FF
        {"\xF0\x8F\xBF\xBF", utf8::notUtf8}, // overlong U+FFFF
        {"\xED\xA0\x80", utf8::notUtf8},     // surrogate halves
        {"\xED\xBF\xBF", utf8::notUtf8},
        {"\xF4\x90\x80\x80", utf8::notUtf8}, // past U+10FFFF
        {"\xF5\x80\x80\x80", utf8::notUtf8},
        {"\xE2\x82", utf8::notUtf8}, // cut short
        {"\x80", utf8::notUtf8},     // a continuation alone
        {"\xC3(", utf8::notUtf8},
        {"\xFF", utf8::notUtf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const bool valid = c.ch != utf8::notUtf8;
        EXPECT_EQ(utf8::isValid(c.text), valid);
        EXPECT_EQ(utf8::decodeAt(c.text, 0).ch, c.ch);
        if (valid) {
            EXPECT_EQ(utf8::decodeAt(c.text, 0).length, c.text.size());
            EXPECT_EQ(utf8::encode(std::u32string(1, c.ch)), c.text);
            continue;
        }
        // The text box, a name, a msgstr and a line of the text form all
        // refuse it.
        EXPECT_EQ(codepage::fromUtf8("a" + c.text).error(), "\uFFFD");
        EXPECT_EQ(nameentry::makeNewName("a" + c.text).error(), "Name has characters that cannot be stored: \uFFFD");
        EXPECT_EQ(po::toBytes("a" + c.text).error(), "not valid UTF-8");
        const auto imported = importKey("a" + c.text);
        EXPECT_EQ(imported.failure().line, 2);
        EXPECT_EQ(imported.error(), "not valid UTF-8");
    }
}

} // namespace tavrendel
