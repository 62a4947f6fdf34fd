#include "files/Files.h"
#include "gxt/GxtBytes.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtFormat.h"
#include "gxt/GxtReader.h"

#include "support/FakeControls.h"
#include "support/GxtFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>

namespace tavrendel {

using namespace fixtures;

namespace {

struct Refused {
    std::string what;
    std::string bytes;
    std::string error;
};

// The worked example with the bytes at offset `at` replaced.
std::string workedExampleWith(std::size_t at, const std::string& replacement)
{
    std::string bytes = workedExampleBytes;
    bytes.replace(at, replacement.size(), replacement);
    return bytes;
}

// Every cut of the worked example, named by the part that it cuts short:
// the reader never looks at the table directory, so a cut inside it shows
// only when table 1's block is read, and the file then ends before that
// block's first part, at its own end (a 10-byte file at byte 10).
std::vector<Refused> truncations()
{
    const struct {
        std::size_t from, to;
        const char* part;
        int at;
    } parts[] = {
        {0, 8, "the file header", 0},
        {8, 36, "the \"TKEY\" word of table 1", 32},
        {36, 40, "the key directory size of table 1", 36},
        {40, 52, "key entry 1 of table 1", 40},
        {52, 64, "key entry 2 of table 1", 52},
        {64, 68, "the \"TDAT\" word of table 1", 64},
        {68, 72, "the text data size of table 1", 68},
        {72, 80, "the text of key 1 of table 1", 72},
        {80, 86, "the text of key 2 of table 1", 80},
        {86, 88, "the alignment bytes of table 1", 86},
        {88, 96, "the name field of table 2", 88},
        {96, 100, "the \"TKEY\" word of table 2", 96},
        {100, 104, "the key directory size of table 2", 100},
        {104, 116, "key entry 1 of table 2", 104},
        {116, 120, "the \"TDAT\" word of table 2", 116},
        {120, 124, "the text data size of table 2", 120},
        {124, 132, "the text of key 1 of table 2", 124},
    };
    std::vector<Refused> cases;
    for (const auto& part : parts)
        for (std::size_t length = part.from; length < part.to; ++length) {
            const bool before = length < std::size_t(part.at);
            cases.push_back({"cut to " + std::to_string(length) + " bytes", workedExampleBytes.substr(0, length),
                             "the file ends " + std::string(before ? "before " : "inside ") + part.part + " at byte "
                                 + std::to_string(before ? length : std::size_t(part.at))});
        }
    return cases;
}

// MAIN with 100 keys that point into one text of 450 characters, key k at
// its character k (so its text is 451 - k characters long), and `padding`
// bytes after it that are never read: 2138 bytes and the padding. The keys'
// texts come to 40050 characters, 16 for each of 2503.125 bytes.
std::string keysIntoOneText(std::size_t padding)
{
    std::string bytes = "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(1200);
    for (int k = 1; k <= 100; ++k)
        bytes += le32(2 * (k - 1)) + N("K" + std::to_string(k));
    return bytes + "TDAT" + le32(902) + text(std::string(450, 'a')) + std::string(padding, '\0');
}

std::vector<Refused> badSizes()
{
    const std::string header = "TABL"s;
    const std::string longText = header + le32(12) + std::string(12, '\0') + "TKEY" + le32(12) + le32(0) + N("LONG")
                                 + "TDAT" + le32(42) + text("twenty characters...");
    return {
        {"a long text without its 0 unit", longText.substr(0, longText.size() - 2),
         "the file ends inside the text of key 1 of table 1 at byte 48"},
        {"a long text with half its 0 unit", longText.substr(0, longText.size() - 1),
         "the file ends inside the text of key 1 of table 1 at byte 48"},
        {"negative directory size", header + le32(-12) + std::string(20, '\0'),
         "the directory size -12 is negative at byte 4"},
        {"directory size for no table", header + le32(6) + std::string(20, '\0'),
         "the directory size 6 gives no key table at byte 4"},
        {"101 tables", header + le32(1212),
         "the directory size 1212 gives 101 key tables (the limit is 100) at byte 4"},
        {"two billion tables", header + le32(INT32_MAX),
         "the directory size 2147483647 gives 178956971 key tables (the limit is 100) at byte 4"},
        {"negative key directory size", workedExampleWith(36, le32(-1)),
         "the key directory size -1 of table 1 is negative at byte 36"},
        {"3001 keys", workedExampleWith(36, le32(36012)),
         "the key directory size 36012 of table 1 gives 3001 keys (the limit is 3000) at byte 36"},
        {"two billion keys", workedExampleWith(100, le32(2147483640)),
         "the key directory size 2147483640 of table 2 gives 178956970 keys (the limit is 3000) at byte 100"},
        {"more keys than entries", workedExampleWith(100, le32(12000)),
         "the file ends inside key entry 3 of table 2 at byte 128"},
        {"text offset before the start", workedExampleWith(104, le32(-125)),
         "the text offset -125 of key 1 of table 2 points before the start of the file at byte 104"},
        {"lowest text offset", workedExampleWith(104, le32(INT32_MIN)),
         "the text offset -2147483648 of key 1 of table 2 points before the start of the file at byte 104"},
        {"text offset past the end", workedExampleWith(104, le32(9)),
         "the text offset 9 of key 1 of table 2 points past the end of the file at byte 104"},
        {"text offsets that rise past the end and fall again",
         "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(36) + le32(0) + N("K1") + le32(100000) + N("K2")
             + le32(2) + N("K3") + "TDAT" + le32(6) + text("a") + text(""),
         "the text offset 100000 of key 2 of table 1 points past the end of the file at byte 40"},
        {"text offset at the end", workedExampleWith(104, le32(8)),
         "the file ends inside the text of key 1 of table 2 at byte 132"},
        {"text data size before the start", workedExampleWith(68, le32(-73)),
         "the text data size -73 of table 1 points before the start of the file at byte 68"},
        {"last text data size before the start", workedExampleWith(120, le32(-125)),
         "the text data size -125 of table 2 points before the start of the file at byte 120"},
        {"text data size past the end", workedExampleWith(68, le32(61)),
         "the text data size 61 of table 1 points past the end of the file at byte 68"},
        {"keys pointing into one text past 16 characters a byte", keysIntoOneText(365),
         "the texts come to more than 40048 characters (16 for each byte of the file) with the text of key 100 of "
         "table 1"
         " at byte 1216"},
    };
}

std::vector<Refused> allRefusals()
{
    std::vector<Refused> cases = truncations();
    for (Refused& c : badSizes())
        cases.push_back(std::move(c));
    return cases;
}

} // namespace

TEST(GxtReader, RefusesWhatItCannotFollowAndSaysWhereFor)
{
    // In memory, and through a window as Load and the export's walk read a
    // file, which refuse it alike.
    struct Nothing : gxt::ArchiveVisitor {
        bool table(const NameField&) override { return true; }
        bool key(const NameField&, std::string_view) override { return true; }
    } nothing;
    TempDir dir;
    for (const Refused& c : allRefusals()) {
        const auto result = gxt::readArchive(c.bytes);
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error(), c.error) << c.what;
        const std::string file = dir.add("refused.gxt", c.bytes);
        const Result<gxt::LoadedFile> loaded = gxt::loadFile(file);
        const Result<void> visited = gxt::visitFile(file, nothing);
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_FALSE(visited) << c.what;
        EXPECT_EQ(visited.failure().kind, loaded.failure().kind) << c.what;
        EXPECT_EQ(visited.error(), loaded.error()) << c.what;
        Result<InputFile> opened = InputFile::open(file);
        ASSERT_TRUE(opened);
        EXPECT_EQ(gxt::checkArchiveFile(*opened).error(), c.error) << c.what;
    }
}

// The walk that tells whether a file may be replaced by an archive counts a
// text that ends right before the next key's text at that length, without
// measuring it; it still accepts exactly what Load accepts, and refuses what
// Load refuses with Load's reason. Load and the export's walk count such
// texts so too, and find their own length as they decode them: a text that
// ends sooner counts at that length against the limit in later tables.
TEST(GxtReader, TheCheckOfAFileJudgesItAsLoadDoes)
{
    // Two tables: MAIN, whose keys point into one text near the limit of 16
    // characters for each byte of the file, and one whose first text ends
    // long before the next one begins.
    // Or, gapFirst, the other way round.
    const auto twoTables = [](const std::string& first, std::size_t gap, std::size_t padding, bool gapFirst = false) {
        std::string intoOne = "TKEY"s + le32(1200);
        for (int k = 1; k <= 100; ++k)
            intoOne += le32(2 * (k - 1)) + N("K" + std::to_string(k));
        intoOne += "TDAT" + le32(902) + text(std::string(450, 'a')) + std::string(2, '\0');
        const std::string texts = text(first) + std::string(2 * gap - 2 * first.size() - 2, '\0') + text("b");
        const std::string apart = "TKEY" + le32(24) + le32(0) + N("A") + le32(std::int32_t(2 * gap)) + N("B") + "TDAT"
                                  + le32(std::int32_t(texts.size())) + texts;
        const std::string bytes = "TABL"s + le32(24) + std::string(24, '\0') + (gapFirst ? apart : intoOne)
                                  + N("SECOND") + (gapFirst ? intoOne : apart);
        return bytes + std::string(padding, '\0');
    };
    std::string oddApart = workedExampleBytes;
    oddApart.replace(52, 4, le32(7)); // key 2 of MAIN one byte into its text
    // One table of 3000 texts of 50 characters, more than the window through
    // which the check reads a file holds.
    const std::size_t textBytes = 102, dataStart = 20 + 8 + 3000 * 12 + 8;
    std::string manyWindows = "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(3000 * 12);
    for (int k = 1; k <= 3000; ++k)
        manyWindows += le32(std::int32_t((k - 1) * textBytes)) + N("K" + std::to_string(k));
    manyWindows += "TDAT" + le32(std::int32_t(3000 * textBytes));
    for (int k = 1; k <= 3000; ++k)
        manyWindows += text(std::string(50, char('a' + k % 26)));
    ASSERT_GT(manyWindows.size(), std::size_t(gxt::FileWindow::windowSize));
    // Key 2500's 0 unit a character: its text runs on into the next one.
    std::string runningOn = manyWindows;
    runningOn.replace(dataStart + 2500 * textBytes - 2, 2, "z\0"s);
    const std::string lastCut = manyWindows.substr(0, manyWindows.size() - 2);
    const struct {
        const char* what;
        std::string bytes;
        std::string error; // empty: accepted
    } cases[] = {
        {"as Save writes it", workedExampleBytes, ""},
        {"texts that end before the next begins", twoTables("a", 4, 300), ""},
        {"texts an odd number of bytes apart", oddApart, ""},
        {"texts in more than one window", manyWindows, ""},
        {"a text in more than one window that runs on into the next", runningOn, ""},
        {"the last of texts in more than one window cut short", lastCut,
         "the file ends inside the text of key 3000 of table 1 at byte "
             + std::to_string(dataStart + 2999 * textBytes)},
        {"keys pointing into one text", keysIntoOneText(366), ""},
        // 40052 characters against a limit of 40064: counted at the length
        // that the next key's offset allows, the first text of SECOND would
        // take 39 characters, not 1, and pass the limit.
        {"texts near the limit", twoTables("a", 40, 220), ""},
        // Counted so in the table before, it would pass the limit in the
        // table after.
        {"texts near the limit after a text that ends early", twoTables("a", 40, 220, true), ""},
        {"texts past the limit after a text that ends early", twoTables(std::string(16, 'a'), 40, 220, true),
         "the texts come to more than 40064 characters (16 for each byte of the file) with the text of key 100 of "
         "table 2 at byte 1360"},
        {"texts past the limit", twoTables(std::string(16, 'a'), 40, 220),
         "the texts come to more than 40064 characters (16 for each byte of the file) with the text of key 1 of "
         "table 2 at byte 2168"},
        // Texts one right after the other are counted at their own length:
        // one character more than the limit.
        {"texts one after the other past the limit", twoTables(std::string(14, 'a'), 15, 270),
         "the texts come to more than 40064 characters (16 for each byte of the file) with the text of key 2 of "
         "table 2 at byte 2180"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gxt::readArchive(c.bytes).error(), c.error);
        Result<InputFile> opened = InputFile::open(dir.add("checked.gxt", c.bytes));
        ASSERT_TRUE(opened);
        EXPECT_EQ(gxt::checkArchiveFile(*opened).error(), c.error);
        // And the export's walk of the file, which decodes the texts as Load.
        struct : gxt::ArchiveVisitor {
            bool table(const NameField&) override { return true; }
            bool key(const NameField&, std::string_view) override { return true; }
        } ignored;
        Result<InputFile> reopened = InputFile::open(dir.file("checked.gxt"));
        ASSERT_TRUE(reopened);
        const Result<bool> visited = gxt::visitArchiveFile(*reopened, ignored);
        EXPECT_EQ(visited ? "" : visited.error(), c.error);
    }
}

// Keys that point into one text at different places each get a copy of
// their part, so the texts may come to more than the file holds, up to 16
// characters for each of its bytes: a small file cannot ask for memory that
// grows with the square of its size.
TEST(GxtReader, KeysMayPointIntoTextsUpToSixteenCharactersAByte)
{
    const std::string atTheLimit = keysIntoOneText(366);
    ASSERT_EQ(atTheLimit.size(), 2504u);
    const auto read = gxt::readArchive(atTheLimit);
    ASSERT_EQ(read.error(), "");
    ASSERT_EQ((*read)->keyCount(1), 100);
    for (int k = 1; k <= 100; ++k)
        EXPECT_EQ((*read)->keyText(1, k), std::string(std::size_t(451 - k), 'a')) << k;
}

// Keys whose offsets are the same share one text, held once in the store
// however many keys there are, and counted once against the limit: 3000
// keys of one text of 400,000 characters take less than the file, not 1.2 GB. Keys of
// another table at the same offset point at a text of their own.
TEST(GxtReader, KeysAtOneOffsetShareOneText)
{
    const std::string longText(400000, 'a');
    std::string bytes = "TABL"s + le32(24) + std::string(24, '\0') + "TKEY" + le32(36000);
    for (int k = 1; k <= 3000; ++k)
        bytes += le32(k % 2 == 0 ? 0 : 800002) + N("K" + std::to_string(k));
    bytes += "TDAT" + le32(800006) + text(longText) + text("b") + std::string(2, '\0');
    bytes += N("OTHER") + "TKEY" + le32(24) + le32(0) + N("A") + le32(0) + N("B") + "TDAT" + le32(4) + text("c");
    const auto read = gxt::readArchive(bytes);
    ASSERT_EQ(read.error(), "");
    const ArchiveStore& store = **read;
    ASSERT_EQ(store.keyCount(1), 3000);
    for (int k = 1; k <= 3000; ++k) {
        ASSERT_EQ(store.keyText(1, k), k % 2 == 0 ? std::string_view(longText) : "b") << k;
        EXPECT_EQ(store.keyOffset(1, k), k % 2 == 0 ? 0 : 800002) << k;
    }
    EXPECT_EQ(store.keyText(1, 2).data(), store.keyText(1, 3000).data());
    // Held once: the store's blocks come to less than the file (the reader
    // makes room for texts as long as the file allows at once), where a copy
    // for each key would take 1.2 GB.
    EXPECT_LT(store.textBytesHeld(), bytes.size());
    EXPECT_EQ(store.keyText(2, 1), "c");
    EXPECT_EQ(store.keyText(2, 2), "c");
    // Save writes each key's text whole, as the layout says: table 1's texts
    // (800,006 bytes and 2 alignment bytes in the file) become 1500 of each,
    // with no alignment bytes after them, and table 2's two of "c".
    EXPECT_EQ(gxt::archiveLength(store), std::int64_t(bytes.size()) - 800006 - 2 + 1500 * std::int64_t(800002 + 4) + 4);
}

// A refused file changes nothing: the archive, both lists with their
// selections and the text box stay as they were, and one message says why.
TEST(LoadRefused, LeavesTheArchiveAndTheListsUntouched)
{
    TempDir dir;
    const std::string bad = dir.file("bad.gxt");
    Session s(dir.add("good.gxt", workedExampleBytes));
    s.Keytables.userSelect(1);
    s.Keys.userSelect(0);
    s.keyText.value = "typed, not applied";
    ASSERT_EQ(s.Keytables.entries, (std::vector<std::string>{"MAIN", "XTRA"}));
    ASSERT_EQ(s.Keys.entries, std::vector<std::string>{"K1"});
    const ArchiveStore* const store = &s.store();
    const Contents contents = contentsOf(s.store());

    for (const Refused& c : allRefusals()) {
        SCOPED_TRACE(c.what);
        writeBytes(bad, c.bytes);
        s.gxtFilename.value = bad;
        s.dialogs.messages.clear();
        s.editor.Loadgxt_Click();

        const ScriptedDialogs::Shown message{bad + " is not a valid GXT archive: " + c.error, "Error", ""};
        EXPECT_EQ(s.dialogs.messages, std::vector<ScriptedDialogs::Shown>{message});
        EXPECT_EQ(&s.store(), store);
        EXPECT_EQ(contentsOf(s.store()), contents);
        EXPECT_EQ(s.Keytables.entries, (std::vector<std::string>{"MAIN", "XTRA"}));
        EXPECT_EQ(s.Keytables.selected, 1);
        EXPECT_EQ(s.Keys.entries, std::vector<std::string>{"K1"});
        EXPECT_EQ(s.Keys.selected, 0);
        EXPECT_EQ(s.keyText.value, "typed, not applied");
        EXPECT_EQ(s.gxtFilename.value, bad);
    }
}

// A file longer than any archive can be (its offsets are 32-bit) is
// refused by its size, unread, with the archive kept: here a sparse file of
// 30 GiB that begins as the worked example, which read whole would ask for
// more memory than the machine has.
TEST(LoadRefused, AFileLongerThanAnyArchiveByItsSize)
{
    TempDir dir;
    const std::string huge = dir.add("huge.gxt", workedExampleBytes);
    std::filesystem::resize_file(huge, std::uintmax_t(30) << 30);
    Session s(dir.add("good.gxt", workedExampleBytes));
    const Contents contents = contentsOf(s.store());
    s.gxtFilename.value = huge;

    s.editor.Loadgxt_Click();

    const ScriptedDialogs::Shown message{
        huge
            + " is not a valid GXT archive: the file is 32212254720 bytes long, longer than an archive can be "
              "(2147483647 bytes)",
        "Error", ""};
    EXPECT_EQ(s.dialogs.messages, std::vector<ScriptedDialogs::Shown>{message});
    EXPECT_EQ(contentsOf(s.store()), contents);
}

// Started with the name of a file that is refused, the editor shows the one
// message and keeps start-up's empty archive, as if no name had been given.
TEST(LoadRefused, AtStartKeepsTheEmptyArchive)
{
    TempDir dir;
    Session plain;
    for (const Refused& c : badSizes()) {
        SCOPED_TRACE(c.what);
        const std::string bad = dir.add("bad.gxt", c.bytes);
        Session s(bad);
        const ScriptedDialogs::Shown message{bad + " is not a valid GXT archive: " + c.error, "Error", ""};
        EXPECT_EQ(s.dialogs.messages, std::vector<ScriptedDialogs::Shown>{message});
        EXPECT_EQ(contentsOf(s.store()), contentsOf(plain.store()));
        EXPECT_EQ(s.Keytables.entries, plain.Keytables.entries);
        EXPECT_EQ(s.Keytables.selected, plain.Keytables.selected);
        EXPECT_EQ(s.Keys.entries, plain.Keys.entries);
        EXPECT_EQ(s.Keys.selected, plain.Keys.selected);
        EXPECT_EQ(s.keyText.value, "");
        EXPECT_EQ(s.gxtFilename.value, bad);
    }
}

} // namespace tavrendel
