/*
 * Tests po::matchEntries, which pairs each PO entry with the archive key its msgctxt names as
 * TABLE/KEY. It returns the texts to apply as table, key and bytes, with counts of translated,
 * fuzzy and untranslated keys and messages carrying the PO file's name and the entry's line. Each
 * case runs on the same four-key store and compares the whole result. In every case the three
 * counts add up to three, one per key with a source text, so the key with an empty text is never
 * counted.
 */
#include "CliFixtures.h"
#include "po/PoMatching.h"

#include <gtest/gtest.h>

#include <tuple>

namespace tavrendel {

using clifixtures::StoreBuilder;

namespace {

// An empty context stands for an entry without msgctxt, since hasContext is set only for a
// non-empty one.
po::Entry entry(const std::string& context, const std::string& msgid, const std::string& msgstr, int line)
{
    po::Entry made;
    made.hasContext = !context.empty();
    made.context = context;
    made.msgid = msgid;
    made.msgstr = msgstr;
    made.line = line;
    return made;
}

// These markers take an entry by value and return it changed, so they nest, as in
// fuzzy(entry(...)).
po::Entry fuzzy(po::Entry made)
{
    made.fuzzy = true;
    return made;
}

po::Entry plural(po::Entry made)
{
    made.plural = true;
    return made;
}

po::Entry obsolete(po::Entry made)
{
    made.obsolete = true;
    return made;
}

using Text = std::tuple<int, int, std::string>;

// The archive's keys: MAIN/HI "Hi", MAIN/BYE "Bye", MAIN/NONE "" and
// XTRA/HI "Yo", so that three keys have a source text.
TEST(PoMatching, MatchesEntriesToKeysAndCountsThem)
{
    // Keys added before the first table() call go into MAIN; table() starts XTRA, which gets the
    // second HI.
    StoreBuilder source;
    source.key(makeName("HI"), "Hi")
        .key(makeName("BYE"), "Bye")
        .key(makeName("NONE"), "")
        .table(makeName("XTRA"))
        .key(makeName("HI"), "Yo");

    struct Case {
        const char* what;
        std::vector<po::Entry> entries;
        bool useFuzzy;
        std::vector<Text> texts;
        std::size_t translated, fuzzy, untranslated;
        std::vector<std::string> warnings;
        std::vector<std::string> errors;
    };
    // An entry that yields no text can still decide a key's count: a fuzzy entry counts as fuzzy
    // whether or not fuzzy texts are used, and a msgstr with a code 0 counts as translated though
    // its text is refused with an error. Of duplicates, the first entry's text is kept.
    const Case cases[] = {
        {"translations of two tables",
         {entry("MAIN/HI", "Hi", "Salut", 3), entry("XTRA/HI", "Yo", "Ho", 7)},
         false,
         {{1, 1, "Salut"}, {2, 1, "Ho"}},
         2,
         0,
         1,
         {},
         {}},
        {"an untranslated entry keeps the source", {entry("MAIN/BYE", "Bye", "", 3)}, false, {}, 0, 0, 3, {}, {}},
        {"a fuzzy entry unused", {fuzzy(entry("MAIN/HI", "Hi", "Salut", 3))}, false, {}, 0, 1, 2, {}, {}},
        {"a fuzzy entry used", {fuzzy(entry("MAIN/HI", "Hi", "Salut", 3))}, true, {{1, 1, "Salut"}}, 0, 1, 2, {}, {}},
        {"an obsolete entry is no entry", {obsolete(entry("MAIN/HI", "Hi", "Salut", 3))}, false, {}, 0, 0, 3, {}, {}},
        {"an entry without msgctxt",
         {entry("", "Hi", "Salut", 4)},
         false,
         {},
         0,
         0,
         3,
         {"in.po:4: warning: an entry without msgctxt names no key; it is ignored"},
         {}},
        {"a msgctxt of no key",
         {entry("MAIN/NO", "No", "Non", 5)},
         false,
         {},
         0,
         0,
         3,
         {"in.po:5: warning: MAIN/NO names no key of src.gxt; it is ignored"},
         {}},
        {"another msgid than the key's text",
         {entry("MAIN/HI", "Hello", "Salut", 6)},
         false,
         {},
         0,
         0,
         3,
         {"in.po:6: warning: MAIN/HI: the msgid is not the key's text in src.gxt (a PO made from another "
          "version?); the source text is kept"},
         {}},
        {"a duplicate msgctxt",
         {entry("MAIN/HI", "Hi", "Salut", 3), entry("MAIN/HI", "Hi", "Tchao", 8)},
         false,
         {{1, 1, "Salut"}},
         1,
         0,
         2,
         {},
         {"in.po:8: MAIN/HI: duplicate msgctxt, first at line 3"}},
        {"a plural entry",
         {plural(entry("MAIN/HI", "Hi", "Salut", 3))},
         false,
         {},
         0,
         0,
         3,
         {},
         {"in.po:3: MAIN/HI: an entry with msgid_plural, which a key cannot hold"}},
        {"a msgstr with a code 0",
         {entry("MAIN/HI", "Hi", "A\u27E600\u27E7", 9)},
         false,
         {},
         1,
         0,
         2,
         {},
         {"in.po:9: MAIN/HI: msgstr: a code-0 character (\u27E600\u27E7), which ends a text in the archive"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        po::Catalog catalog;
        catalog.entries = c.entries;
        // The two names are the PO file and the archive as the messages show them.
        const po::Matching matching = po::matchEntries(catalog, *source.store, {"in.po", "src.gxt"}, c.useFuzzy);
        std::vector<Text> texts;
        for (const auto& text : matching.texts)
            texts.emplace_back(text.table, text.key, text.bytes);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(matching.translated, c.translated);
        EXPECT_EQ(matching.fuzzy, c.fuzzy);
        EXPECT_EQ(matching.untranslated, c.untranslated);
        EXPECT_EQ(matching.warnings, c.warnings);
        EXPECT_EQ(matching.errors, c.errors);
    }
    // The archive itself is left as it was: the caller applies the texts.
    EXPECT_EQ(source.store->keyText(1, 1), "Hi");
}

} // namespace

} // namespace tavrendel
