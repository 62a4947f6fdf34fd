// Writes the fuzzers' seeds into the folder named on the command line, one
// subfolder for each target: reader/ holds small files in the GXT layout,
// made from the test fixtures and the writer, each showing one thing the
// reader must follow; import/ holds their text forms and texts in the forms
// that the import tolerates; potext/ holds their texts as PO strings and
// strings in the other spellings that the PO mapping accepts; editor/ holds
// scripts of commands on the editor, each a short session of one kind;
// codepage/ holds mapping files: iconv's pages written in that form, and
// files that the reading must refuse or take with care; commandline/ holds
// command lines of the tool and the editor, one for each command and form.

#include "CommandLineScript.h"
#include "EditorScript.h"
#include "archive/CodePage.h"
#include "gxt/GxtFormat.h"
#include "po/PoText.h"
#include "textform/ExportFormat.h"

#include "support/GxtFixtures.h"
#include "support/PageFixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace tavrendel {

using namespace fixtures;

namespace {

bool writeSeed(const std::string& folder, const std::string& name, const std::string& bytes)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name.c_str());
    return bool(out);
}

// One of iconv's pages as a mapping table in the consortium's form: a line
// for each byte, an undefined one marked as such; empty when iconv does not
// know the page.
std::string mappingTableOf(const std::string& name)
{
    const auto page = codepage::Page::fromIconv(name);
    if (!page)
        return {};
    std::string table = "#\n#\tName:     " + name + " to Unicode\n#\n";
    for (int b = 0; b < 256; ++b) {
        char line[64];
        const auto byte = static_cast<unsigned char>(b);
        if ((*page)->isDefined(byte))
            std::snprintf(line, sizeof line, "0x%02X\t0x%04X\t#\n", unsigned(b), unsigned((*page)->character(byte)));
        else
            std::snprintf(line, sizeof line, "0x%02X\t\t#UNDEFINED\n", unsigned(b));
        table += line;
    }
    return table;
}

// The mapping files of the codepage target.
bool writeMappingSeeds(const std::string& folder)
{
    bool written = true;
    for (const char* name : {"windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1255",
                             "windows-1256", "windows-1258", "KOI8-R",       "KOI8-U",       "ISO-8859-1",
                             "ISO-8859-5",   "ISO-8859-7",   "ISO-8859-8",   "IBM437",       "IBM850",
                             "IBM866",       "MACINTOSH",    "CP1125",       "TIS-620",      "VISCII"}) {
        const std::string table = mappingTableOf(name);
        if (!table.empty())
            written = writeSeed(folder, name, table) && written;
    }
    std::string crlf;
    for (const char c : pagefixtures::madeUpFont()) {
        if (c == '\n')
            crlf += '\r';
        crlf.push_back(c);
    }
    const std::pair<const char*, std::string> files[] = {
        {"made-up-font", pagefixtures::madeUpFont()},
        {"byte-order-mark-crlf", "\xEF\xBB\xBF" + crlf},
        {"no-final-line-feed", "0x41\t0x0041\n0x42 0x0391 # no tab, and no line feed\t0x43"},
        {"same-character-twice", "0x41\t0x0041\n0x42\t0x0042\n0xC1\t0x0041\n"},
        {"byte-twice", "0x41\t0x0041\n0x41\t0x0042\n"},
        {"surrogate", "0x41\t0xD800\n"},
        {"beyond-unicode", "0x41\t0x110000\n"},
        {"kept-for-undefined-bytes", "0x41\t0x10FF41\n0x42\t0x10FFFF\n"},
        {"two-bytes", "# a page of two bytes\n0x8140\t0x3000\n"},
        {"two-characters", "0x41\t0x0041+0x0301\n"},
        {"replacement-and-controls", "0x41\t0xFFFD\n0x42\t0x0081\n0x81\t0x0042\n0x0D\t0x2028\n0x0A\t0x0085\n"},
        {"combining-marks", "0x41\t0x0041\n0x65\t0x0065\n0xC0\t0x0301\n0xC1\t0x00E9\n0xC2\t0x1E9E\n0xC3\t0x00DF\n"},
        {"only-comments", "# only comments\n0x81\t#UNDEFINED\n"},
        {"not-a-table", "\x01\x02\x03\n0x41 A\n"},
    };
    for (const auto& [name, table] : files)
        written = writeSeed(folder, name, table) && written;
    return written;
}

} // namespace

} // namespace tavrendel

using namespace tavrendel;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string reader = std::string(argv[1]) + "/reader";
    const std::string import = std::string(argv[1]) + "/import";
    const std::string poText = std::string(argv[1]) + "/potext";
    const std::string tail = N("SECOND") + "TKEY" + le32(0) + "TDAT" + le32(0);
    std::mt19937 random(7);
    std::vector<std::pair<std::string, std::string>> archives = {
        {"worked-example", workedExampleBytes},
        {"empty-archive", emptyArchiveBytes},
        // Directory sizes that are no multiple of 12 still count tables.
        {"directory-size-18",
         "TABL"s + le32(18) + std::string(18, '\0') + "TKEY" + le32(0) + "TDAT" + le32(0) + "\0\0"s + tail},
        // Two keys from a key directory size of 18; texts that overlap and
        // lie out of key order.
        {"overlapping-texts", "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(18) + le32(6) + N("K1")
                                  + le32(2) + N("K2") + "TDAT" + le32(12) + text("Hi") + text("Yo")},
        // Units with high bytes, a 256 inside a text, the top bit set.
        {"odd-units", "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(12) + le32(0) + N("U") + "TDAT"
                          + le32(16) + units({65, 321, 256, 66, 0x8041, 0xFF80, 0x80FF, 0})},
        // Texts one after another, some of which hold a 0 unit before the
        // next begins.
        {"texts-ending-early", textsEndingEarly()},
        // The store's capacity: 100 tables, and a table of 3000 keys.
        {"hundred-tables", hundredTablesBytes()},
        {"3000-keys", threeThousandKeysBytes()},
    };
    for (int i = 1; i <= 4; ++i)
        archives.emplace_back("random-" + std::to_string(i),
                              gxt::writeArchive(*storeOf(randomContents(random, 4, 4, 11))));
    // Every byte 1 to 255 in one text, so that the import meets every
    // character of the code page and every escape.
    std::string everyByte;
    for (int b = 1; b <= 255; ++b)
        everyByte.push_back(char(b));
    archives.emplace_back("every-byte", gxt::writeArchive(*storeOf({{N("MAIN"), {{N("ALL"), everyByte, 0}}}})));

    bool written = true;
    for (const auto& [name, bytes] : archives) {
        written = writeSeed(reader, name, bytes) && written;
        const auto read = gxt::readArchive(bytes);
        if (read)
            written = writeSeed(import, name + ".txt", textform::exportText(**read)) && written;
    }
    // The forms the import tolerates beside the canonical one.
    const std::pair<const char*, std::string> texts[] = {
        {"tolerated-forms.txt",
         "\xEF\xBB\xBF[#4d41494e00202020]\r\nK=a \\x0a\\xff\r\n#4142430058595A00=\\\\\\t\r\n\r\n"},
        {"no-final-line-feed.txt", "[MAIN]\nHI=Hi\\r\\nthere\n[XTRA]\nK1=caf\xC3\xA9 \xE2\x82\xAC"},
        // Other code pages, chosen by the first byte (FuzzPages.h): Cyrillic
        // in windows-1251 with a decomposed й, Greek in ISO-8859-7.
        {"windows-1251.txt", "\xF9[MAIN]\nHI=\u041F\u0440\u0438\u0432\u0435\u0442\nK2=\u0438\u0306\\x98\n"},
        {"iso-8859-7.txt", "\xFC[MAIN]\nHI=\u0393\u03B5\u03B9\u03AC \\xAE\n"},
        // Pages that put the backslash and the line feed elsewhere: IBM037,
        // and a font's table that moves the space too.
        {"ibm037.txt", "\xFD[MAIN]\nK=C:\\\\new\\n*\\x5C\n"},
        {"moved-backslash.txt", "\xFE[MAIN]\nK=C:\\\\new\\n\u00D6 \u00B7\\x80\n"},
    };
    for (const auto& [name, text] : texts)
        written = writeSeed(import, name, text) && written;
    // PO strings: every text of the every-byte and the random archives.
    int count = 0;
    for (const auto& [name, bytes] : archives) {
        if (name != "every-byte" && name.rfind("random-", 0) != 0)
            continue;
        const auto read = gxt::readArchive(bytes);
        for (int t = 1; read && t <= (*read)->tableCount(); ++t) {
            for (int k = 1; k <= (*read)->keyCount(t); ++k)
                written = writeSeed(poText, "text-" + std::to_string(++count), po::fromBytes((*read)->keyText(t, k)))
                          && written;
        }
    }
    const std::pair<const char*, std::string> poStrings[] = {
        {"other-spellings", "a\u27E60d\u27E7\u27E60a\u27E7\u27E609\u27E7\u27E67f\u27E7b"},
        {"line-ends", "\n\u27E60D\u27E7\n\u27E60A\u27E7\u27E60D\u27E7\u27E60A\u27E7"},
        {"broken-escapes", "\u27E641\u27E7 \u27E60D \u27E7"},
        {"outside-the-page", "\u0141\u0085\u2603"},
        {"raw-controls", "a\rb\x01"},
        {"windows-1251", "\xF9\u041F\u0440\u0438\u0432\u0435\u0442 \u0438\u0306 \u27E698\u27E7"},
        {"koi8-r", "\xFB\u042F \u2500\u2502 \u0141"},
        {"iso-8859-7", "\xFC\u03AC\u03B1\u0301 \u27E6AE\u27E7"},
    };
    for (const auto& [name, text] : poStrings)
        written = writeSeed(poText, name, text) && written;

    using namespace editorscript;
    const std::string editor = std::string(argv[1]) + "/editor";
    const std::pair<const char*, Script> scripts[] = {
        // Tables placed by name, MAIN first; a double-click on MAIN.
        {"tables", Script()
                       .addTable("bbb")
                       .addTable("CCC")
                       .addTable("AAA")
                       .addTable("ZZZ")
                       .renameTable("EEE")
                       .selectTable(1)
                       .renameTable("zzz")
                       .removeTable()
                       .doubleClickTable(0, "X")
                       .removeTable()
                       .selectTable(-1)
                       .removeTable()},
        // Keys placed by name, their texts, removal of the first and the last.
        {"keys", Script()
                     .addKey("A")
                     .selectTable(0)
                     .addKey("BBB")
                     .addKey("CCC")
                     .addKey("AAA")
                     .type("Hello\nworld")
                     .apply()
                     .selectKey(2)
                     .clear()
                     .apply()
                     .doubleClickKey(1, "ABC")
                     .removeKey()
                     .selectKey(0)
                     .removeKey()
                     .renameKey("")
                     .selectKey(-1)
                     .renameKey("X")},
        // Names cut to 7 characters, upper-cased, repeated, decomposed, and refused.
        {"names", Script()
                      .selectTable(0)
                      .addKey("abcdefghij")
                      .addKey("ABCDEFGX")
                      .addKey("main")
                      .addTable("main")
                      .addKey("  x")
                      .addKey("\u00e9t\u00e9")
                      .addKey("\u0141")
                      .addKey(std::string_view("a\0b", 3))
                      .addKey("\u00ff\u00df\u00b5")
                      .addKey("\u20ac")
                      .renameKey("\u20ac")
                      .addKey("e\u0301t\u00e9") // decomposed, composed where the page needs it
                      .addKey("\uf900\u2603")},
        // Texts with line breaks, escapes, characters the page holds and
        // ones it cannot hold, decomposed ones, and a code 0, which Apply
        // refuses; saved and loaded.
        {"texts", Script()
                      .selectTable(0)
                      .addKey("T")
                      .type("a\r\nb\rc\u2028d\u27e60A\u27e7\u27e60d\u27e7\u27e681\u27e7\u00a0\u20ac")
                      .apply()
                      .type("\u27e641\u27e7")
                      .apply()
                      .type("\u2603")
                      .apply()
                      .type("x\u27e600\u27e7y")
                      .apply()
                      .type("cafe\u0301 \u2603e\u0301")
                      .apply()
                      .type("cafe\u0301")
                      .apply()
                      .save(FileA)
                      .load(FileA)},
        // Every kind of file for Load and Save.
        {"files", Script()
                      .addTable("T")
                      .save(FileA)
                      .load(FileB)
                      .load(FileBroken)
                      .load(FileEmpty)
                      .load(FileNotes)
                      .load(FileNoFolder)
                      .load(FileEmptyName)
                      .save(FileNotes)
                      .save(FileNoFolder)
                      .save(FileEmptyName)
                      .save(FileBroken)
                      .load(FileBroken)
                      .save(FileEmpty)
                      .load(FileA)},
        // An archive out of order, on the command line: placement stays
        // local, names read from the file are renamed and found.
        {"unsorted", Script(FileFixture)
                         .addKey("B")
                         .doubleClickKey(1, "abc")
                         .doubleClickKey(2, "ABCDEFGH")
                         .doubleClickKey(3, "ABC")
                         .selectTable(1)
                         .addKey("K0")
                         .renameTable("bbb")
                         .addTable("BBB")
                         .find("dup")
                         .findNext()
                         .findNext()
                         .save(FileFixture)
                         .load(FileFixture)},
        // Find through line breaks and escapes, from no selection and round.
        {"find", Script()
                     .findNext("x")
                     .selectTable(0)
                     .addKey("K")
                     .type("one\ntwo\u27e60D\u27e7three\u27e60A\u27e7")
                     .apply()
                     .addTable("T")
                     .addKey("X")
                     .selectTable(-1)
                     .find("\u27e60A\u27e7")
                     .find("\n")
                     .find("\u27e60D\u27e7")
                     .find("E\nT")
                     .find("")
                     .findNext()
                     .find("\u2603")},
        // The capacity: 100 tables, and 3000 keys in a table.
        {"hundred", Script().load(FileHundred).addTable("A").selectTable(99).removeTable().addTable("A").addTable("B")},
        {"many-keys", Script(FileManyKeys).addKey("A").selectKey(2999).removeKey().addKey("ZZZ").save(FileB)},
        // Neither list selected after keys were placed.
        {"no-selection", Script()
                             .selectTable(0)
                             .addKey("A")
                             .type("secret")
                             .apply()
                             .addKey("B")
                             .selectKey(0)
                             .renameKey("Z")
                             .selectTable(-1)
                             .selectKey(-1)
                             .apply()
                             .renameKey("C")},
    };
    for (const auto& [name, script] : scripts)
        written = writeSeed(editor, name, script.bytes()) && written;
    written = writeMappingSeeds(std::string(argv[1]) + "/codepage") && written;

    using commandlinescript::script;
    constexpr std::uint8_t tool = 0, editorStart = commandlinescript::editorBit;
    constexpr std::uint8_t textInput = commandlinescript::inputUnit, poInput = 2 * commandlinescript::inputUnit;
    const std::pair<const char*, std::string> commandLines[] = {
        {"help", script(tool, {"--help"})},
        {"export", script(tool, {"export", "a.gxt", "out.txt"})},
        {"export-stdout", script(tool, {"export", "--code-page", "windows-1251", "a.gxt", "/dev/stdout"})},
        {"export-over-archive", script(tool, {"export", "a.gxt", "copy.gxt", "--force"})},
        {"import", script(tool, {"import", "text.txt", "out.gxt"})},
        {"import-stdin", script(textInput, {"import", "-", "empty.gxt"})},
        {"import-over-notes", script(tool, {"import", "text.txt", "notes.txt"})},
        {"import-refused", script(tool, {"import", "bad.txt", "copy.gxt"})},
        {"check", script(tool, {"check", "--strict", "broken.gxt"})},
        {"template", script(tool, {"gxt2po", "-P", "a.gxt", "out.po"})},
        {"translation", script(tool, {"gxt2po", "-t", "a.gxt", "copy.gxt", "out.po", "--language", "de"})},
        {"po2gxt", script(poInput, {"po2gxt", "-t", "a.gxt", "-", "out.gxt", "--fuzzy"})},
        {"po2gxt-font", script(tool, {"po2gxt", "--code-page=font.txt", "-t", "a.gxt", "de.po", "folder/../out.gxt"})},
        {"options-ended", script(tool, {"export", "--", "-", "out.txt"})},
        {"usage", script(tool, {"gxt2po", "-x", "a.gxt"})},
        {"full", script(tool, {"export", "a.gxt", "/dev/full"})},
        {"editor", script(editorStart, {"a.gxt"})},
        {"editor-page",
         script(editorStart | commandlinescript::pageVariableBit, {"--code-page", "windows-1251", "broken.gxt"})},
        {"editor-quoted", script(editorStart, {"\"a.gxt\""})},
    };
    for (const auto& [name, bytes] : commandLines)
        written = writeSeed(std::string(argv[1]) + "/commandline", name, bytes) && written;
    return written ? 0 : 1;
}
