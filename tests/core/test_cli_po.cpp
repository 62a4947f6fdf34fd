// gxt2po and po2gxt, checked with gettext's own programs: what we write is
// read by msgfmt, msgcat, msgen and msgmerge, and what they write is read by us.
#include "CliFixtures.h"
#include "cli/CliCommands.h"
#include "cli/PoCommands.h"
#include "gxt/GxtFormat.h"
#include "po/PoMatching.h"
#include "po/PoText.h"
#include "support/PageFixtures.h"
#include "support/SystemWords.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <sys/stat.h>

namespace tavrendel {

using namespace std::string_literals;
using clifixtures::field;
namespace fs = std::filesystem;

namespace {

using clifixtures::runTool;

// gettext's programs are the build machine's, not Windows programs: on
// Windows the checks that run them are left to the Linux build.
#ifndef _WIN32
// A program of the system, its standard output and error together.
clifixtures::CliRun program(const std::string& commandLine)
{
    // Status -1 stays for a program that could not be started or did not exit normally.
    clifixtures::CliRun result{-1, "", ""};
    // 2>&1 sends standard error into the same pipe, so result.out holds both streams and
    // result.err stays empty.
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    // Reads 4096 bytes at a time until fread returns 0 at the end of the output.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    // pclose returns the wait status; WEXITSTATUS is used only when the program exited, and a
    // program ended by a signal gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string quoted(const std::string& path)
{
    // Single quotes keep a path with spaces in one shell word.
    return "'" + path + "'";
}
#endif

std::string archiveBytes(clifixtures::StoreBuilder& builder)
{
    return gxt::writeArchive(*builder.store);
}

// Every byte from 1 to 255, line ends of every kind at the start and end of
// texts, tabs, empty texts, characters that PO strings escape, and name
// fields that the editor would not make, twice the same name among them.
std::string everyByteArchive()
{
    // Bytes 1 to 255 in order; 0 is left out, as a code 0 would end the text in the archive.
    std::string allBytes;
    for (int b = 1; b <= 255; ++b)
        allBytes.push_back(char(b));
    // Keys are added in an order the editor would not keep, TWICE appears twice, and a second
    // table named MAIN follows XTRA; the builder keeps them all as given.
    clifixtures::StoreBuilder b;
    b.key(makeName("ALL"), allBytes)
        .key(makeName("CRLF"), "\r\nline one\r\nline two\r\n")
        .key(makeName("LONECR"), "\rcarriage\r")
        .key(makeName("LONELF"), "\nfeed\n")
        .key(makeName("MIXED"), "\n\r\r\n\r\r\n\n")
        .key(makeName("TABS"), "\tone\t\ttwo\t")
        .key(makeName("EMPTY"), "")
        .key(makeName("QUOTES"), "say \"\\n\" and \\ and %s %d")
        .key(makeName("SPACES"), "  spaced  ")
        .key(field("lower\0  "s), "lower-case name")
        .key(field("ABC\0XYZ\0"s), "bytes after the NUL")
        .key(field("ABCDEFGH"s), "eight letters, no NUL")
        .key(field("\0       "s), "empty name")
        .key(makeName("TWICE"), "first")
        .key(makeName("TWICE"), "second")
        .table(makeName("XTRA"))
        .key(makeName("HI"), "\x81\x8D\x8F\x90\x9D\xA0\xAD\x7F")
        .key(makeName("EMPTY2"), "")
        .table(makeName("MAIN"))
        .key(makeName("HI"), "in the second MAIN");
    return archiveBytes(b);
}

class PoCommands : public ::testing::Test {
protected:
    // add writes a file in the folder and returns its path; file only returns the path of a name,
    // for outputs that must not exist yet.
    TempDir dir;
};

} // namespace

TEST(PoText, MapsTextsAsTheTextBoxShowsThemAndBack)
{
    // A text's line break \r\n becomes \n, so "a\r\nb" reads "a\nb". A lone \r or lone \n is
    // written as ⟦0D⟧ or ⟦0A⟧, so that a plain \n always means \r\n: "\r\n\r" gives "\n⟦0D⟧" and
    // "\n\r" gives "⟦0A⟧⟦0D⟧". Control codes and bytes that windows-1252 leaves unassigned, such
    // as 0x81 and 0x9D, are written as ⟦HH⟧, while 0x80 and 0x9F are characters of the page. Tabs,
    // quotes, backslashes and %s stay as they are.
    const struct {
        std::string bytes;
        std::string po;
    } cases[] = {
        {"plain", "plain"},
        {"a\r\nb", "a\nb"},
        {"\r\n\r", "\n\u27E60D\u27E7"},
        {"\n\r", "\u27E60A\u27E7\u27E60D\u27E7"},
        {"\ttab", "\ttab"},
        {"\x01\x1F\x7F\x81\x9D", "\u27E601\u27E7\u27E61F\u27E7\u27E67F\u27E7\u27E681\u27E7\u27E69D\u27E7"},
        {"\x80\x9F\xA0\xFF", "\u20AC\u0178\u00A0\u00FF"},
        {"\\ \" %s", "\\ \" %s"},
        {""s, ""},
        {"\0"s, "\u27E600\u27E7"},
    };
    // Each case runs both ways: fromBytes gives the PO text, and toBytes must give back exactly
    // the bytes.
    for (const auto& c : cases) {
        EXPECT_EQ(po::fromBytes(c.bytes), c.po);
        const auto back = po::toBytes(c.po);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, c.bytes) << c.po;
    }
    // Spellings that the text box also accepts.
    EXPECT_EQ(*po::toBytes("\u27E60d\u27E7\u27E60A\u27E7\u27E609\u27E7"), "\r\n\t");
}

TEST(PoText, RefusesWhatTheCodePageCannotHoldWithTheReason)
{
    const struct {
        std::string po;
        std::string error;
    } cases[] = {
        {"a\rb", "control character U+000D (write it as \u27E60D\u27E7)"},
        {"\x01", "control character U+0001 (write it as \u27E601\u27E7)"},
        {"\u0081", "control character U+0081 (write it as \u27E681\u27E7)"},
        {"\u0085", "character \u0085 (U+0085) is not in the code page windows-1252"},
        {"\u0141ódź", "characters \u0141 (U+0141) and \u017A (U+017A) are not in the code page windows-1252"},
        {"\u27E641\u27E7", "broken escape: \u27E6 that is not part of \u27E6HH\u27E7 for a control character"},
        {"\u27E60D", "broken escape: \u27E6 that is not part of \u27E6HH\u27E7 for a control character"},
        {"0D\u27E7", "broken escape: \u27E7 that is not part of \u27E6HH\u27E7 for a control character"},
        {"a\xFF", "not valid UTF-8"},
        {"\xC1\x81", "not valid UTF-8"}, // an overlong A
    };
    // Each refusal must give exactly the reason shown. U+0081 gets the control-character reason
    // with its ⟦81⟧ spelling, while U+0085 is reported as a character the page does not hold.
    // Several missing characters are named together in one message, joined by "and". An escape of
    // a non-control character such as ⟦41⟧, or a ⟦ or ⟧ without its partner, is a broken escape.
    for (const auto& c : cases) {
        const auto bytes = po::toBytes(c.po);
        ASSERT_FALSE(bytes) << c.po;
        EXPECT_EQ(bytes.error(), c.error) << c.po;
    }
}

TEST(PoContexts, AreTableSlashKeyWithTheTextFormsNamesAndCountDuplicates)
{
    clifixtures::StoreBuilder b;
    // Two HI keys in one table become MAIN/HI and MAIN/HI~2. A name with bytes after its NUL is
    // written as # and 16 hex digits, and a name holding a space keeps it.
    b.key(makeName("HI"), "a").key(makeName("HI"), "b").key(field("ABC\0XYZ\0"s), "c").key(makeName("A B"), "d");
    // The builder's first table is MAIN, so with the two added here three tables are named MAIN,
    // and their contexts are MAIN, MAIN~2 and MAIN~3.
    b.table(makeName("MAIN")).key(makeName("HI"), "e").table(makeName("MAIN")).key(makeName("HI"), "f");
    std::vector<std::string> contexts;
    for (const auto& place : po::keyContexts(*b.store))
        contexts.push_back(place.context);
    EXPECT_EQ(contexts, (std::vector<std::string>{"MAIN/HI", "MAIN/HI~2", "MAIN/#4142430058595A00", "MAIN/A B",
                                                  "MAIN~2/HI", "MAIN~3/HI"}));
}

TEST_F(PoCommands, EveryByteGoesThroughGettextsProgramsAndComesBackByteForByte)
{
    const std::string source = dir.add("every.gxt", everyByteArchive());
    const std::string pot = dir.file("every.pot");
    // -P writes a template from the source alone, and nothing may be printed to standard error.
    clifixtures::CliRun r = runTool({"gxt2po", "-P", source, pot});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // The template: a fuzzy header, one entry for each text that is not
    // empty, with its context, location and comment.
    const std::string written = readBytes(pot);
    // rfind at position 0 tests a prefix: the template begins with the fuzzy header entry, and the
    // project's name is taken from the file name every.gxt.
    EXPECT_EQ(written.rfind("#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: every\\n\"\n", 0), 0u);
    // Each of these header fields must appear somewhere in the template; the generator field is
    // matched only up to the tool's name.
    for (const char* field :
         {"\"Content-Type: text/plain; charset=UTF-8\\n\"", "\"Content-Transfer-Encoding: 8bit\\n\"",
          "\"X-Generator: tavrendel-cli ", "\"X-Tavrendel-Source-Code-Page: windows-1252\\n\""})
        EXPECT_NE(written.find(field), std::string::npos) << field;
    // The comment counts the text's characters: "\rcarriage\r" is 1 + 8 + 1 = 10. The location and
    // the msgctxt both hold table/key, and the lone \r are written as ⟦0D⟧.
    EXPECT_NE(written.find("#. Key table MAIN, key LONECR, 10 characters\n#: MAIN/LONECR\nmsgctxt \"MAIN/LONECR\"\n"
                           "msgid \"\u27E60D\u27E7carriage\u27E60D\u27E7\"\nmsgstr \"\"\n"),
              std::string::npos)
        << written;
    // Contexts of names that the text form would not spell plainly, of the second TWICE, and of
    // the second MAIN table.
    for (const char* context : {"MAIN/TWICE~2", "MAIN/lower", "MAIN/#4142430058595A00", "MAIN/#4142434445464748",
                                "MAIN/#0020202020202020", "XTRA/HI", "MAIN~2/HI"})
        EXPECT_NE(written.find("msgctxt \""s + context + "\""), std::string::npos) << context;
    // Empty texts get no entry. EMPTY is also part of EMPTY2, so this one search covers both keys.
    EXPECT_EQ(written.find("EMPTY"), std::string::npos);
    // None of the escapes that gettext warns about, and no raw control
    // character but the line feeds between lines.
    for (const char* escape : {"\\r", "\\a", "\\b", "\\f", "\\v", "\\x", "\\0", "\\1"})
        EXPECT_EQ(written.find(escape), std::string::npos) << escape;
    // 0x7F counts as a control character here too, although it is above 0x20.
    for (char c : written)
        EXPECT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) << int(c);

#ifdef _WIN32
    GTEST_SKIP() << "gettext's programs do not run as Windows programs here";
#else
    // gettext's own programs: msgcat gives back the same bytes, msgen fills
    // every msgstr, msgfmt --check finds nothing to say.
    r = program("msgcat " + quoted(pot));
    // msgcat reads the template and writes it out again; the same bytes back mean gettext keeps
    // the template exactly as the tool wrote it.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, written);
    const std::string po = dir.file("every.po");
    // msgen copies each msgid into its msgstr, so the PO translates every text into itself.
    r = program("msgen --lang=en -o " + quoted(po) + " " + quoted(pot));
    ASSERT_EQ(r.status, 0) << r.out;
    r = program("msgfmt --check -o /dev/null " + quoted(po));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");

    const std::string out = dir.file("back.gxt");
    // --strict would fail on any warning, and the PO made through gettext's programs must turn
    // back into the source archive byte for byte.
    r = runTool({"po2gxt", "-t", source, po, out, "--strict"});
    ASSERT_EQ(r.status, 0) << r.err;
    // 16 translated: the 18 keys less EMPTY and EMPTY2, whose empty texts have no entry and are
    // not counted as untranslated either.
    EXPECT_EQ(r.err, "po2gxt: 16 translated, 0 fuzzy (not used), 0 untranslated, 0 warnings\n");
    EXPECT_EQ(readBytes(out), readBytes(source));
#endif
}

TEST_F(PoCommands, StartsFromATranslationPairingKeysByName)
{
    clifixtures::StoreBuilder s;
    s.key(makeName("BYE"), "Bye")
        .key(makeName("HI"), "Hi\r\nthere")
        .key(makeName("OK"), "OK")
        .key(makeName("NEW"), "New");
    s.table(makeName("XTRA")).key(makeName("K1"), "Yo!").key(makeName("K2"), "");
    clifixtures::StoreBuilder t;
    // The translation holds its keys in another order, an extra key GONE in MAIN and an extra
    // table MORE; keys are paired by table and name, not by position.
    t.key(makeName("HI"), "Hallo\r\nda").key(makeName("BYE"), "Tsch\xFC\xDF").key(makeName("OK"), "OK");
    t.key(makeName("GONE"), "Weg").table(makeName("XTRA")).key(makeName("K1"), "Jo!").key(makeName("K2"), "Leer");
    t.table(makeName("MORE")).key(makeName("X"), "x");
    const std::string source = dir.add("source.gxt", archiveBytes(s));
    const std::string translated = dir.add("de.gxt", archiveBytes(t));
    const std::string po = dir.file("de.po");

    // NEW is the one key only in the source; GONE and MORE/X are the two only in the translation.
    // Each extra key of the translation gets its own warning, then one summary follows.
    clifixtures::CliRun r = runTool({"gxt2po", "-t", source, translated, po});
    ASSERT_EQ(r.status, 0) << r.err;
    // And the keys that differ say that the translation is of another
    // version, and what to give for it.
    EXPECT_EQ(r.err, translated + ": warning: key MAIN/GONE is not in " + source + "\n" + translated
                         + ": warning: key MORE/X is not in " + source + "\n" + translated + ": warning: " + source
                         + " and " + translated
                         + " do not hold the same keys (1 only in the source, 2 only in the translation): the "
                           "translation was made from another version of the source; give that version as "
                           "--previous-source OLD.gxt, so that a key whose source text changed is marked fuzzy\n");
    const std::string written = readBytes(po);
    EXPECT_EQ(written.find("#, fuzzy"), std::string::npos); // a translation's header is not fuzzy
    // A text with a line break becomes a PO string split after each \n, starting with an empty
    // string.
    EXPECT_NE(
        written.find("msgctxt \"MAIN/HI\"\nmsgid \"\"\n\"Hi\\n\"\n\"there\"\nmsgstr \"\"\n\"Hallo\\n\"\n\"da\"\n"),
        std::string::npos)
        << written;
    // Tsch\xFC\xDF read in windows-1252 is written as Tschüß in UTF-8.
    EXPECT_NE(written.find("msgctxt \"MAIN/BYE\"\nmsgid \"Bye\"\nmsgstr \"Tschüß\"\n"), std::string::npos);
    EXPECT_NE(written.find("msgctxt \"MAIN/OK\"\nmsgid \"OK\"\nmsgstr \"\"\n"), std::string::npos); // equal texts
    EXPECT_NE(written.find("msgctxt \"MAIN/NEW\"\nmsgid \"New\"\nmsgstr \"\"\n"), std::string::npos);
    EXPECT_NE(written.find("msgctxt \"XTRA/K1\"\nmsgid \"Yo!\"\nmsgstr \"Jo!\"\n"), std::string::npos);
    // XTRA/K2 has no entry although the translation holds Leer for it.
    EXPECT_EQ(written.find("XTRA/K2"), std::string::npos); // an empty source text has no entry
#ifndef _WIN32
    // msgcat must give the translation's PO back unchanged.
    EXPECT_EQ(program("msgcat " + quoted(po)).out, written);
#endif

    const std::string out = dir.file("de-out.gxt");
    r = runTool({"po2gxt", "-t", source, po, out});
    ASSERT_EQ(r.status, 0) << r.err;
    // Translated are BYE, HI and K1. OK, whose texts are equal and whose msgstr is left empty, and
    // NEW count as untranslated; K2's empty text has no entry and is not counted.
    EXPECT_EQ(r.err, "po2gxt: 3 translated, 0 fuzzy (not used), 2 untranslated, 0 warnings\n");
    clifixtures::StoreBuilder expected;
    // The untranslated keys keep the source text, and XTRA/K2 stays empty.
    expected.key(makeName("BYE"), "Tsch\xFC\xDF").key(makeName("HI"), "Hallo\r\nda").key(makeName("OK"), "OK");
    expected.key(makeName("NEW"), "New").table(makeName("XTRA")).key(makeName("K1"), "Jo!").key(makeName("K2"), "");
    EXPECT_EQ(readBytes(out), archiveBytes(expected));
}

TEST_F(PoCommands, AVersionStepThroughMsgmergeKeepsWhatIsStillTrue)
{
#ifdef _WIN32
    GTEST_SKIP() << "gettext's programs do not run as Windows programs here";
#else
    clifixtures::StoreBuilder v1, tr, v2;
    v1.key(makeName("A"), "Apple").key(makeName("B"), "Banana").key(makeName("C"), "Cherry");
    v1.table(makeName("XTRA")).key(makeName("D"), "Date");
    tr.key(makeName("A"), "Apfel").key(makeName("B"), "Banane").key(makeName("C"), "Kirsche");
    tr.table(makeName("XTRA")).key(makeName("D"), "Dattel");
    // B changed, C removed, E added, and F added with the text that C had.
    v2.key(makeName("A"), "Apple").key(makeName("B"), "Bananas").key(makeName("E"), "Elderberry");
    v2.key(makeName("F"), "Cherry").table(makeName("XTRA")).key(makeName("D"), "Date");
    const std::string old = dir.add("v1.gxt", archiveBytes(v1));
    const std::string source = dir.add("v2.gxt", archiveBytes(v2));
    const std::string oldPo = dir.file("de.po"), pot = dir.file("v2.pot");
    // The old PO pairs v1 with its translation tr; the template comes from v2.
    ASSERT_EQ(runTool({"gxt2po", "-t", old, dir.add("tr.gxt", archiveBytes(tr)), oldPo}).status, 0);
    ASSERT_EQ(runTool({"gxt2po", "-P", source, pot}).status, 0);
    // Only A and D keep their translations. B changed, and F's fuzzy match from C is left out, so
    // B, E and F keep v2's texts.
    clifixtures::StoreBuilder expected;
    expected.key(makeName("A"), "Apfel").key(makeName("B"), "Bananas").key(makeName("E"), "Elderberry");
    expected.key(makeName("F"), "Cherry").table(makeName("XTRA")).key(makeName("D"), "Dattel");

    // With -N a changed key is untranslated and its old entry obsolete (#~).
    // Without it, gettext's fuzzy matcher gives B its old translation and F
    // the translation of C, another key, both marked fuzzy (with the previous
    // strings, #|): po2gxt leaves them out, as it leaves out every fuzzy entry.
    const struct {
        std::string options;
        std::string counts;
        std::string shows; // in the merged PO
    } merges[] = {
        {"--previous -N", "2 translated, 0 fuzzy (not used), 3 untranslated", "#~ msgctxt \"MAIN/C\"\n"},
        {"--previous", "2 translated, 2 fuzzy (not used), 1 untranslated",
         "#, fuzzy\n#| msgctxt \"MAIN/C\"\n#| msgid \"Cherry\"\nmsgctxt \"MAIN/F\"\nmsgid \"Cherry\"\nmsgstr "
         "\"Kirsche\"\n"},
    };
    // With -N, A and D are translated and B, E and F are not: 2, 0, 3. Without it, B and F are
    // fuzzy and only E is untranslated: 2, 2, 1. Both merges must give the same archive.
    for (const auto& merge : merges) {
        const std::string merged = dir.file("merged.po");
        const clifixtures::CliRun m = program("msgmerge --quiet " + merge.options + " -o " + quoted(merged) + " "
                                              + quoted(oldPo) + " " + quoted(pot));
        ASSERT_EQ(m.status, 0) << m.out;
        std::string po = readBytes(merged);
        EXPECT_NE(po.find(merge.shows), std::string::npos) << po;

        const std::string out = dir.file("v2-de.gxt");
        const clifixtures::CliRun r = runTool({"po2gxt", "-t", source, merged, out});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "po2gxt: " + merge.counts + ", 0 warnings\n") << merge.options;
        EXPECT_EQ(readBytes(out), archiveBytes(expected)) << merge.options;

        // Lines are counted right in what msgmerge writes, previous strings
        // and obsolete entries among them.
        const auto at = po.find("msgstr \"Dattel\"");
        ASSERT_NE(at, std::string::npos);
        po.replace(at, 15, "msgstr \"Datt\u0142\"");
        const std::string bad = dir.add("bad.po", po);
        const auto line = std::count(po.begin(), po.begin() + std::ptrdiff_t(at), '\n') + 1;
        const clifixtures::CliRun refused = runTool({"po2gxt", "-t", source, bad, dir.file("bad.gxt")});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')),
                  bad + ":" + std::to_string(line)
                      + ": XTRA/D: msgstr: character \u0142 (U+0142) is not in the code page windows-1252");
    }
#endif
}

TEST_F(PoCommands, FuzzyStaleAndUnknownEntries)
{
    clifixtures::StoreBuilder s;
    s.key(makeName("A"), "Apple").key(makeName("B"), "Banana").key(makeName("C"), "Cherry");
    const std::string source = dir.add("s.gxt", archiveBytes(s));
    const std::string po = dir.add("de.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                            "#, fuzzy\nmsgctxt \"MAIN/A\"\nmsgid \"Apple\"\nmsgstr \"Apfel\"\n\n"
                                            "msgctxt \"MAIN/B\"\nmsgid \"Banana (old)\"\nmsgstr \"Banane\"\n\n"
                                            "#~ msgctxt \"MAIN/C\"\n#~ msgid \"Cherry\"\n#~ msgstr \"Kirsche\"\n\n"
                                            "msgctxt \"MAIN/Z\"\nmsgid \"Zebra\"\nmsgstr \"Zebra\"\n\n"
                                            "msgid \"no context\"\nmsgstr \"kein Kontext\"\n");
    const std::string out = dir.file("out.gxt");
    clifixtures::CliRun r = runTool({"po2gxt", "-t", source, po, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, po + ":9: warning: MAIN/B: the msgid is not the key's text in " + source
                         + " (a PO made from another version?); the source text is kept\n" + po
                         + ":17: warning: MAIN/Z names no key of " + source + "; it is ignored\n" + po
                         + ":21: warning: an entry without msgctxt names no key; it is ignored\n"
                         + "po2gxt: 0 translated, 1 fuzzy (not used), 2 untranslated, 3 warnings\n");
    // Without --fuzzy no entry is used: A is fuzzy, B's msgid is not the source text, and C's
    // entry is obsolete, so the output equals the source.
    EXPECT_EQ(readBytes(out), readBytes(source));

    r = runTool({"po2gxt", "-t", source, po, out, "--fuzzy"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("po2gxt: 0 translated, 1 fuzzy (used), 2 untranslated, 3 warnings\n"), std::string::npos);
    clifixtures::StoreBuilder expected;
    expected.key(makeName("A"), "Apfel").key(makeName("B"), "Banana").key(makeName("C"), "Cherry");
    // --fuzzy uses only A's translation; B still keeps its source text.
    EXPECT_EQ(readBytes(out), archiveBytes(expected));

    // With --strict the warnings stop the build: status 1, nothing written.
    const std::string strict = dir.file("strict.gxt");
    r = runTool({"po2gxt", "--strict", "-t", source, po, strict, "--fuzzy"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("po2gxt: 0 translated, 1 fuzzy (used), 2 untranslated, 3 warnings\ntavrendel-cli: " + po
                         + ": 3 warnings with --strict; nothing written\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(strict));
}

TEST_F(PoCommands, APoRemembersItsCodePageAndNamesItsLanguage)
{
    clifixtures::StoreBuilder s, t;
    s.key(makeName("HI"), "Hello").key(makeName("YES"), "Yes");
    t.key(makeName("HI"), "\xCF\xF0\xE8\xE2\xE5\xF2").key(makeName("YES"), "\xC4\xE0"); // Привет, Да in 1251
    const std::string source = dir.add("s.gxt", archiveBytes(s));
    const std::string translated = dir.add("ru.gxt", archiveBytes(t));
    const std::string po = dir.file("ru.po");
    {
        // While page is in scope the translation's bytes are read as windows-1251, and that page
        // is recorded in the PO.
        pagefixtures::ScopedCodePage page("windows-1251");
        const clifixtures::CliRun r = runTool({"gxt2po", "-t", source, translated, po, "--language", "ru"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string written = readBytes(po);
    for (const char* field : {"\"Language: ru\\n\"", "\"X-Tavrendel-Code-Page: windows-1251\\n\""})
        EXPECT_NE(written.find(field), std::string::npos) << field << "\n" << written;
    // Привет in UTF-8 shows that the translation's bytes were read in windows-1251.
    EXPECT_NE(written.find("msgstr \"Привет\""), std::string::npos) << written;
#ifndef _WIN32
    // msgfmt's check of a translation has nothing to say about it.
    const clifixtures::CliRun checked = program("msgfmt -c -o /dev/null " + quoted(po));
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.out, "");
#endif

    // Without a page given, po2gxt stores the msgstrs in the PO's page; with
    // one, the PO must be of that page (by any of its names).
    struct NoPageChosen { // as a run without --code-page
        // codepage::use puts a page in place and returns the one before; nullptr leaves no page
        // chosen, and the destructor puts the old page back.
        std::shared_ptr<const codepage::Page> before = codepage::use(nullptr);
        ~NoPageChosen() { codepage::use(std::move(before)); }
    };
    const std::string out = dir.file("out.gxt");
    {
        NoPageChosen none;
        const clifixtures::CliRun r = runTool({"po2gxt", "-t", source, po, out});
        ASSERT_EQ(r.status, 0) << r.err;
        // With no page chosen, po2gxt takes windows-1251 from the PO's X-Tavrendel-Code-Page and
        // writes the same bytes as ru.gxt.
        EXPECT_EQ(readBytes(out), readBytes(translated));
    }
    {
        pagefixtures::ScopedCodePage page("CP1251");
        fs::remove(out);
        const clifixtures::CliRun r = runTool({"po2gxt", "-t", source, po, out});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readBytes(out), readBytes(translated));
    }
    {
        pagefixtures::ScopedCodePage page("KOI8-R");
        fs::remove(out);
        const clifixtures::CliRun r = runTool({"po2gxt", "-t", source, po, out});
        // A different page is refused with status 2, and no output is made.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, po
                             + ":1: the PO is for the code page windows-1251 (its X-Tavrendel-Code-Page), not for "
                               "KOI8-R, the page given (--code-page or TAVRENDEL_CODE_PAGE); run again with "
                               "--translation-code-page windows-1251, or make the PO again in that page\n");
        EXPECT_FALSE(fs::exists(out));
    }
    {
        NoPageChosen none;
        std::string other = written;
        // 12 is the length of "windows-1251"; the field now names a page that cannot be opened.
        other.replace(other.find("windows-1251"), 12, "bogus");
        const clifixtures::CliRun r = runTool({"po2gxt", "-t", source, dir.add("bogus.po", other), out});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind(dir.file("bogus.po") + ":1: Cannot use the code page bogus: ", 0), 0u) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
    // A language is no field of a template, and is one word.
    EXPECT_EQ(runTool({"gxt2po", "-P", source, dir.file("x.pot"), "--language", "ru"}).status, 2);
    // A language code with a space is refused, and no x.po is made.
    const clifixtures::CliRun bad = runTool({"gxt2po", "-t", source, translated, dir.file("x.po"), "--language=r u"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("'r u' is no language code"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(dir.file("x.po")));
}

using systemwords::ScopedVariable;

TEST_F(PoCommands, TheSourceAndTheTranslationAreEachReadInTheirOwnPage)
{
    clifixtures::StoreBuilder s, t;
    s.key(makeName("CAFE"), "Caf\xE9 Nuit").key(makeName("YES"), "Yes");          // Café in windows-1252
    t.key(makeName("CAFE"), "\xCA\xE0\xF4\xE5").key(makeName("YES"), "\xC4\xE0"); // Кафе, Да in windows-1251
    const std::string source = dir.add("en.gxt", archiveBytes(s));
    const std::string translated = dir.add("ru.gxt", archiveBytes(t));
    const std::string pot = dir.file("en.pot");

    // The template is the source's text in the source's page, and names only
    // that page, whatever language it is for.
    ASSERT_EQ(runTool({"gxt2po", "-P", source, pot}).status, 0);
    std::string written = readBytes(pot);
    EXPECT_NE(written.find("msgid \"Café Nuit\""), std::string::npos) << written;
    EXPECT_NE(written.find("\"X-Tavrendel-Source-Code-Page: windows-1252\\n\""), std::string::npos);
    EXPECT_EQ(written.find("X-Tavrendel-Code-Page"), std::string::npos);
    // Its own option and variable choose the source's page, as --code-page
    // chooses both.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--source-code-page", "windows-1251"}, std::vector<std::string>{}}) {
        // The second pass gives no option but sets TAVRENDEL_SOURCE_CODE_PAGE; the optional is
        // destroyed at the end of each pass, which ends the ScopedVariable.
        std::optional<ScopedVariable> variable;
        if (options.empty())
            variable.emplace("TAVRENDEL_SOURCE_CODE_PAGE", "windows-1251");
        std::vector<std::string> args = {"gxt2po", "-P", source, pot, "--force"};
        args.insert(args.end(), options.begin(), options.end());
        ASSERT_EQ(runTool(args).status, 0);
        // Read in windows-1251, the byte 0xE9 of Café becomes й, so the msgid holds Cafй.
        EXPECT_NE(readBytes(pot).find("msgid \"Cafй Nuit\""), std::string::npos);
    }

    // A PO made from the template, translated, goes back in the page given
    // for the translation: by its option, its variable or --code-page.
    std::string po = written;
    // Fills the template's two empty msgstrs by hand, as a translator would.
    for (const auto& [msgid, msgstr] : {std::pair<std::string, std::string>("Café Nuit", "Кафе"), {"Yes", "Да"}}) {
        const std::string untranslated = "msgid \"" + msgid + "\"\nmsgstr \"\"";
        po.replace(po.find(untranslated), untranslated.size(), "msgid \"" + msgid + "\"\nmsgstr \"" + msgstr + "\"");
    }
    const std::string ruPo = dir.add("ru.po", po);
    const std::string out = dir.file("out.gxt");
    // Three ways to give the translation's page: the option, the variable with the alias CP1251,
    // and the page chosen for the run. Each must give ru.gxt's bytes.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        std::vector<std::string> args = {"po2gxt", "-t", source, ruPo, out, "--force"};
        std::optional<ScopedVariable> variable;
        std::optional<pagefixtures::ScopedCodePage> run;
        if (way == 0)
            args.insert(args.end(), {"--translation-code-page", "windows-1251"});
        else if (way == 1)
            variable.emplace("TAVRENDEL_TRANSLATION_CODE_PAGE", "CP1251");
        else
            run.emplace("windows-1251");
        const clifixtures::CliRun r = runTool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "po2gxt: 2 translated, 0 fuzzy (not used), 0 untranslated, 0 warnings\n");
        EXPECT_EQ(readBytes(out), readBytes(translated));
    }
    // Without one, the msgstrs are the source's page's, which names itself.
    clifixtures::CliRun r = runTool({"po2gxt", "-t", source, ruPo, dir.file("no.gxt")});
    EXPECT_EQ(r.status, 1);
    // The reported line is that of the msgstr, one more than the line feeds before it.
    const auto msgstrLine = std::count(po.begin(), po.begin() + std::ptrdiff_t(po.find("msgstr \"Кафе\"")), '\n') + 1;
    EXPECT_NE(r.err.find(ruPo + ":" + std::to_string(msgstrLine)
                         + ": MAIN/CAFE: msgstr: characters К (U+041A), а (U+0430), ф (U+0444) and е (U+0435) "
                           "are not in the code page windows-1252\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(ruPo
                         + ": the msgstrs are stored in the source's page, windows-1252, as no page of the "
                           "translation is given; give it with --translation-code-page PAGE\n"),
              std::string::npos)
        << r.err;

    // gxt2po -t names both pages, and po2gxt takes them from it.
    const std::string back = dir.file("back.po");
    // The PO records both pages, so the po2gxt that follows needs no option.
    ASSERT_EQ(runTool({"gxt2po", "-t", source, translated, back, "--translation-code-page", "windows-1251"}).status, 0);
    written = readBytes(back);
    for (const char* text : {"\"X-Tavrendel-Source-Code-Page: windows-1252\\n\"",
                             "\"X-Tavrendel-Code-Page: windows-1251\\n\"", "msgid \"Café Nuit\"\nmsgstr \"Кафе\""})
        EXPECT_NE(written.find(text), std::string::npos) << text << "\n" << written;
    fs::remove(out);
    r = runTool({"po2gxt", "-t", source, back, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(out), readBytes(translated));

    // A page given that is not the PO's is refused with what to run instead;
    // so are an empty field and a blank name.
    const auto withField = [&](const std::string& field, const std::string& value) {
        std::string changed = written;
        const auto at = changed.find(field + ": ");
        changed.replace(at, changed.find("\\n", at) - at, field + ": " + value);
        return dir.add("changed.po", changed);
    };
    const struct {
        std::vector<std::string> args;
        std::string error;
    } refusals[] = {
        {{"po2gxt", "-t", source, back, out, "--force", "--translation-code-page", "KOI8-R"},
         back
             + ":1: the PO is for the code page windows-1251 (its X-Tavrendel-Code-Page), not for KOI8-R, the page "
               "given (--translation-code-page); run again with --translation-code-page windows-1251, or make the PO "
               "again in that page"},
        {{"po2gxt", "-t", source, back, out, "--force", "--source-code-page", "windows-1250"},
         back
             + ":1: the PO is for the code page windows-1252 (its X-Tavrendel-Source-Code-Page), not for "
               "windows-1250, the page given (--source-code-page); run again with --source-code-page windows-1252, "
               "or make the PO again in that page"},
        {{"po2gxt", "-t", source, withField("X-Tavrendel-Code-Page", ""), out, "--force"},
         dir.file("changed.po")
             + ":1: the PO's X-Tavrendel-Code-Page is empty; give the page with "
               "--translation-code-page PAGE and take the field out of the header"},
        {{"po2gxt", "-t", source, back, out, "--force", "--translation-code-page", " "},
         "tavrendel-cli: Cannot use the code page \" \": the name is blank (from --translation-code-page)"},
    };
    // Each refusal is status 2 with exactly the message shown; the blank page name is reported as
    // coming from the option, not from the PO.
    for (const auto& c : refusals) {
        r = runTool(c.args);
        EXPECT_EQ(r.status, 2) << c.error;
        EXPECT_EQ(r.err, c.error + "\n");
    }

    // A mapping file is named in the PO by its file name and its entries'
    // digest; the tool opens one only when the command line or the
    // environment names it, never because a PO does (a FIFO would hang it,
    // /dev/stdin read its own input), and then knows it under any path.
    const std::string font = dir.add("font.txt", pagefixtures::madeUpFont());
    ASSERT_EQ(runTool({"gxt2po", "-t", source, translated, back, "--force", "--translation-code-page", font}).status,
              0);
    written = readBytes(back);
    // Page::open reads the same file to get the digest that the PO must name.
    const auto page = codepage::Page::open(font);
    ASSERT_TRUE(page);
    EXPECT_NE(written.find("\"X-Tavrendel-Code-Page: font.txt (digest " + (*page)->digest() + ")\\n\""),
              std::string::npos)
        << written;
    // Each of these values must be refused unless the command line names the file: the recorded
    // name itself, a FIFO and standard input, or on Windows the console input and a named pipe.
    std::vector<std::string> names = {"font.txt (digest " + (*page)->digest() + ")"};
#ifndef _WIN32
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    names.insert(names.end(), {fifo, "/dev/stdin"});
#else
    names.insert(names.end(), {"//./CONIN$", "//./pipe/tavrendel"});
#endif
    for (const std::string& named : names) {
        r = runTool({"po2gxt", "-t", source, withField("X-Tavrendel-Code-Page", named), out, "--force"});
        EXPECT_EQ(r.status, 2) << named;
        EXPECT_EQ(r.err, dir.file("changed.po") + ":1: the PO's X-Tavrendel-Code-Page is the mapping file " + named
                             + ", which is read only when it is named: give it with --translation-code-page FILE\n");
    }
    // A copy with the same entries under another path is accepted, as its digest matches; one
    // extra mapping line changes the digest, and the PO is refused.
    const std::string copy = dir.add("copy of font.txt", pagefixtures::madeUpFont());
    r = runTool({"po2gxt", "-t", source, back, out, "--force", "--translation-code-page", copy});
    EXPECT_EQ(r.status, 0) << r.err;
    r = runTool({"po2gxt", "-t", source, back, out, "--force", "--translation-code-page",
                 dir.add("other.txt", pagefixtures::madeUpFont() + "0x8B\t0x00A9\n")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the PO is for the code page font.txt (digest "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("); run again with --translation-code-page FILE, the mapping file of that digest, or make the "
                         "PO again in that page\n"),
              std::string::npos)
        << r.err;
}

TEST_F(PoCommands, TheLanguageIsACodeAsGettextTakesIt)
{
    clifixtures::StoreBuilder s;
    s.key(makeName("HI"), "Hello");
    const std::string source = dir.add("s.gxt", archiveBytes(s));
    const std::string po = dir.file("x.po");
    // Each good code is written as the Language field; --force lets each run replace the x.po of
    // the one before.
    for (const char* good : {"de", "pt_BR", "sr@latin", "ast", "es_419", "sr_RS@latin"}) {
        const clifixtures::CliRun r = runTool({"gxt2po", "-t", source, source, po, "--force", "--language", good});
        EXPECT_EQ(r.status, 0) << good << ": " << r.err;
        EXPECT_NE(readBytes(po).find("\"Language: "s + good + "\\n\""), std::string::npos) << good;
    }
    fs::remove(po);
    // Each bad code breaks one rule: a whole word, a charset suffix, an upper-case language, a
    // lower-case or three-letter country, a space, an empty @variant, or a hyphen.
    for (const char* bad : {"russian", "ru_RU.UTF-8", "RU", "ru_ru", "r u", "ru@", "ru_RUS", "ru-RU"}) {
        const clifixtures::CliRun r = runTool({"gxt2po", "-t", source, source, po, "--language", bad});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.err, "tavrendel-cli: gxt2po: '"s + bad
                             + "' is no language code such as de, pt_BR or sr@latin, which the Language field takes\n");
    }
    // No refused code makes x.po, which was removed before the loop.
    EXPECT_FALSE(fs::exists(po));
}

TEST_F(PoCommands, BadPosAreRefusedWithFileAndLineAndNothingIsWritten)
{
    clifixtures::StoreBuilder s;
    s.key(makeName("A"), "Apple").key(makeName("B"), "Banana");
    const std::string source = dir.add("s.gxt", archiveBytes(s));
    const std::string header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    const std::string a = "msgctxt \"MAIN/A\"\nmsgid \"Apple\"\n";
    const std::string b = "msgctxt \"MAIN/B\"\nmsgid \"Banana\"\n";
    const struct {
        std::string name;
        std::string po;
        std::vector<std::string> errors; // after "FILE:"
    } cases[] = {
        {"syntax error",
         header + a + "msgstr \"Apfel\n\n" + b + "msgstr Banane\n",
         {"7: end-of-line within string", "10: keyword \"Banane\" unknown", "10: syntax error"}},
#ifdef _WIN32
        // libgettextpo built without iconv passes the bytes on as they are,
        // and the tool's own check of the msgstr finds them.
        {"invalid UTF-8", header + a + "msgstr \"Apf\xE9l\"\n", {"6: MAIN/A: msgstr: not valid UTF-8"}},
#else
        {"invalid UTF-8", header + a + "msgstr \"Apf\xE9l\"\n", {"6: invalid multibyte sequence"}},
#endif
        {"another charset",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n" + a + "msgstr \"Apfel\"\n",
         {"1: the charset is ISO-8859-1, not UTF-8"}},
        // Every character that the page cannot hold, each once; the
        // accent that no character of the page composes with too. (The PO
        // names its page, so that nothing suggests giving another.)
        {"characters outside the code page",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\nX-Tavrendel-Code-Page: windows-1252\\n\"\n\n"
             + a + "msgstr \"Jab\u0142ko\"\n\n" + b + "msgstr \"Бана́на\"\n",
         {"6: MAIN/A: msgstr: character \u0142 (U+0142) is not in the code page windows-1252",
          "10: MAIN/B: msgstr: characters \u0411 (U+0411), \u0430 (U+0430), \u043D (U+043D) and \u0301 (U+0301) "
          "are not in the code page windows-1252"}},
        {"byte order mark",
         "\xEF\xBB\xBF" + header + a + "msgstr \"Apfel\"\n",
         {"1: the file begins with a byte order mark, which gettext does not read; save it as UTF-8 without one"}},
        {"broken escape",
         header + a + "msgstr \"Apfel\u27E60D\"\n",
         {"6: MAIN/A: msgstr: broken escape: \u27E6 that is not part of \u27E6HH\u27E7 for a control character"}},
        {"raw control character",
         header + a + "msgstr \"Apfel\\r\"\n",
         {"6: MAIN/A: msgstr: control character U+000D (write it as \u27E60D\u27E7)"}},
        {"duplicate msgctxt",
         header + a + "msgstr \"Apfel\"\n\n" + "msgctxt \"MAIN/A\"\nmsgid \"Apple!\"\nmsgstr \"\"\n",
         {"8: MAIN/A: duplicate msgctxt, first at line 4"}},
        {"plural",
         header + a + "msgid_plural \"Apples\"\nmsgstr[0] \"Apfel\"\nmsgstr[1] \"Äpfel\"\n",
         {"4: MAIN/A: an entry with msgid_plural, which a key cannot hold"}},
        // A code 0 ends a text in the archive: the rest would be lost.
        {"code 0",
         header + a + "msgstr \"Apfel\u27E600\u27E7!\"\n",
         {"6: MAIN/A: msgstr: a code-0 character (\u27E600\u27E7), which ends a text in the archive"}},
        // gettext's reader ends a string at a NUL byte and reads on without
        // a word; the message of the line is named where there is one.
        {"NUL bytes",
         header + "# a note\0\n"s + a + "msgstr \"Apf\0el\"\n"s,
         {"4: a NUL byte, which gettext's reader takes for the end of its string",
          "7: MAIN/A: a NUL byte, which gettext's reader takes for the end of its string"}},
    };
    // Each bad PO gives status 1, one line per problem, and a closing count, "problem" for one and
    // "problems" for more; no output is made.
    for (const auto& c : cases) {
        const std::string po = dir.add("bad.po", c.po);
        const std::string out = dir.file("out.gxt");
        const clifixtures::CliRun r = runTool({"po2gxt", "-t", source, po, out});
        EXPECT_EQ(r.status, 1) << c.name;
        std::string expected;
        for (const std::string& error : c.errors)
            expected += po + ":" + error + "\n";
        expected += po + ": " + std::to_string(c.errors.size()) + (c.errors.size() == 1 ? " problem" : " problems")
                    + "; nothing written\n";
        EXPECT_EQ(r.err, expected) << c.name;
        EXPECT_FALSE(fs::exists(out)) << c.name;
    }
}

TEST_F(PoCommands, UsageAndFiles)
{
    const std::string source = dir.add("s.gxt", everyByteArchive());
    // Usage errors and files that cannot be opened give 2; an archive that is only TABL gives 1,
    // as an invalid archive. Every case writes to standard error.
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"gxt2po", source, dir.file("x.pot")}, 2},
        {{"gxt2po", "-P", "-t", source, dir.file("x.pot")}, 2},
        {{"gxt2po", "-P", source, source, dir.file("x.pot")}, 2},
        {{"gxt2po", "-t", source, dir.file("x.pot")}, 2},
        {{"gxt2po", "--fuzzy", "-P", source, dir.file("x.pot")}, 2},
        {{"po2gxt", source, dir.file("x.po"), dir.file("x.gxt")}, 2},
        {{"po2gxt", "-P", source, dir.file("x.po"), dir.file("x.gxt")}, 2},
        {{"gxt2po", "-P", dir.file("missing.gxt"), dir.file("x.pot")}, 2},
        {{"po2gxt", "-t", source, dir.file("missing.po"), dir.file("x.gxt")}, 2},
        {{"gxt2po", "-P", dir.add("bad.gxt", "TABL"), dir.file("x.pot")}, 1},
    };
    for (const auto& c : cases) {
        const clifixtures::CliRun r = runTool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1];
        EXPECT_NE(r.err, "");
    }
    EXPECT_FALSE(fs::exists(dir.file("x.pot")));
    EXPECT_FALSE(fs::exists(dir.file("x.gxt")));

    // The archive written replaces a text file only with --force.
    const std::string po = dir.file("s.po");
    ASSERT_EQ(runTool({"gxt2po", "-P", source, po}).status, 0);
    const std::string notes = dir.add("notes.txt", "not an archive\n");
    // po2gxt will not replace a file that is not a GXT archive without --force: status 2, and the
    // old bytes are kept.
    clifixtures::CliRun written = runTool({"po2gxt", "-t", source, po, notes});
    EXPECT_EQ(written.status, 2);
    EXPECT_EQ(written.err, "tavrendel-cli: Cannot save " + notes + ": it is not a GXT archive\n");
    EXPECT_EQ(readBytes(notes), "not an archive\n");
    written = runTool({"po2gxt", "-t", source, po, notes, "--force"});
    EXPECT_EQ(written.status, 0) << written.err;
    // With --force the output equals the source, as a template's entries all have empty msgstrs.
    EXPECT_EQ(readBytes(notes), everyByteArchive());

#ifndef _WIN32
    // The project's name comes from the file's name, kept to one line.
    // (Windows allows no line break in a file's name.)
    const clifixtures::CliRun r = runTool({"gxt2po", "-P", dir.add("two\nlines.gxt", everyByteArchive()), "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: two?lines\\n\"\n", 0), 0u) << r.out;
#endif
}

} // namespace tavrendel
