#include "gxt/GxtFiles.h"
#include "gxt/GxtFormat.h"

#include "support/FakeControls.h"
#include "support/GxtFixtures.h"
#include "support/SystemWords.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace tavrendel {

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// An archive replaces a file only when Load accepts it or it is empty; a
// file that begins with "TABL" but that Load refuses may still hold what is
// worth having, and is refused with Load's reason. A text keeps the same
// files, and an archive that Load accepts.
TEST(GxtFiles, AnArchiveReplacesOnlyAFileThatLoadsOrAnEmptyOne)
{
    TempDir dir;
    std::string otherMagic = workedExampleBytes;
    otherMagic.replace(0, 4, "ABCD");
    const std::string notValid = "it is not a valid GXT archive: ";
    const struct {
        const char* what;
        std::optional<std::string> bytes; // none: no file
        std::string refusal;              // empty: replaceable
        bool archive;                     // a text keeps it as "a GXT archive"
    } cases[] = {
        {"no file", std::nullopt, "", false},
        {"empty", "", "", false},
        {"an archive", workedExampleBytes, "", true},
        {"an archive with other magic words", otherMagic, "", true},
        {"a text", "Shopping: bread, milk\n", "it is not a GXT archive", false},
        {"a cut archive", workedExampleBytes.substr(0, 100),
         notValid + "the file ends inside the key directory size of table 2 at byte 100", false},
        {"a file that begins with TABL", "TABLE_NAME,KEY\n",
         notValid + "the directory size 1095655237 gives 91304603 key tables (the limit is 100) at byte 4", false},
        {"an archive with a text past the end", workedExampleBytes.substr(0, 130),
         notValid + "the file ends inside the text of key 1 of table 2 at byte 124", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir.file("target.gxt");
        fs::remove(name);
        if (c.bytes)
            writeBytes(name, *c.bytes);
        const Result<void> replaceable = gxt::replaceableByArchive(name);
        EXPECT_EQ(replaceable.error(), c.refusal);
        const std::string textRefusal = c.archive ? "it is a GXT archive, which a text replaces only with --force"
                                        : c.refusal.starts_with(notValid) ? c.refusal
                                                                          : "";
        EXPECT_EQ(gxt::replaceableByText(name).error(), textRefusal);
    }

    // A file longer than any archive is judged by its header and its size,
    // unread: a sparse file of 3 GiB that begins as the worked example.
    const std::string huge = dir.add("huge.gxt", workedExampleBytes);
    fs::resize_file(huge, std::uintmax_t(3) << 30);
    const std::string tooLong =
        notValid + "the file is 3221225472 bytes long, longer than an archive can be (2147483647 bytes)";
    EXPECT_EQ(gxt::replaceableByArchive(huge).error(), tooLong);
    EXPECT_EQ(gxt::replaceableByText(huge).error(), tooLong);
}

// Load's refusals are of the kind that tells a file the system cannot give
// (which the tool reports with status 2) from one that is no archive
// (status 1), and name the file as it was shown, not as it was opened.
TEST(GxtFiles, LoadRefusesWithTheKindOfWhatFailed)
{
    TempDir dir;
    const std::string text = dir.add("notes.txt", "Dear diary\n");
    const std::string broken = dir.add("broken.gxt", workedExampleBytes.substr(0, 20));
    const std::string missing = dir.path() + "/missing.gxt";
    const struct {
        std::string file;
        Failure::Kind kind;
        std::string message;
    } cases[] = {
        {missing, Failure::Kind::system, "Cannot open SHOWN: "}, // and the system's reason
        {dir.path(), Failure::Kind::system, "Cannot open SHOWN: "},
        {text, Failure::Kind::input, "SHOWN is not a valid GXT archive: it does not begin with TABL; "},
        {broken, Failure::Kind::input, "SHOWN is not a valid GXT archive: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        for (const bool keepBytes : {false, true}) {
            const Result<gxt::LoadedFile> loaded = gxt::loadFile(c.file, keepBytes, "SHOWN");
            ASSERT_FALSE(loaded);
            EXPECT_EQ(loaded.failure().kind, c.kind);
            EXPECT_TRUE(loaded.error().starts_with(c.message)) << loaded.error();
            EXPECT_GT(loaded.error().size(), c.message.size()); // a reason follows
        }
    }
    const Result<gxt::LoadedFile> named = gxt::loadFile(missing);
    EXPECT_TRUE(named.error().starts_with("Cannot open " + missing + ": ")) << named.error();
}

TEST(LoadAndSave, StartWithAnArchivesNameShowsItsTables)
{
    TempDir dir;
    const std::string name = dir.add("a.gxt", workedExampleBytes);
    Session s(name);
    EXPECT_TRUE(s.dialogs.messages.empty());
    EXPECT_EQ(s.gxtFilename.value, name);
    EXPECT_EQ(contentsOf(s.store()), workedExample);
    EXPECT_EQ(s.Keytables.entries, (std::vector<std::string>{"MAIN", "XTRA"}));
    EXPECT_EQ(s.Keytables.selected, 0);
    EXPECT_EQ(s.Keys.entries, (std::vector<std::string>{"BYE", "HI"}));
    EXPECT_EQ(s.Keys.selected, -1);
}

// Load reads a text wherever in the file its offset points, as the reader
// does: a file laid out otherwise than the writer lays it out is read whole.
TEST(LoadAndSave, LoadReadsATextOutsideItsBlock)
{
    TempDir dir;
    std::string bytes = workedExampleBytes;
    bytes.replace(104, 4, le32(72 - 124)); // XTRA's K1 at MAIN's "Bye"
    Session s(dir.add("a.gxt", bytes));
    EXPECT_TRUE(s.dialogs.messages.empty());
    Contents expected = workedExample;
    expected[1].keys[0] = {N("K1"), "Bye", 72 - 124};
    EXPECT_EQ(contentsOf(s.store()), expected);
}

TEST(LoadAndSave, FileProblemsAreReportedAndChangeNothing)
{
    TempDir dir;
    const std::string good = dir.add("a.gxt", workedExampleBytes);
    Session s(good);
    s.Keys.userSelect(1);
    const ArchiveStore* const store = &s.store();

    const struct {
        std::string name;
        void (Editor::*handler)();
        std::string message;
    } cases[] = {
        {"", &Editor::Loadgxt_Click, "No file name"},
        {"", &Editor::Savegxt_Click, "No file name"},
        {dir.file("missing.gxt"), &Editor::Loadgxt_Click,
         "Cannot open " + dir.file("missing.gxt") + ": " + systemwords::noSuchFile()},
        {dir.path(), &Editor::Loadgxt_Click, "Cannot open " + dir.path() + ": Is a directory"},
        {dir.file("nowhere/a.gxt"), &Editor::Savegxt_Click,
         "Cannot save " + dir.file("nowhere/a.gxt") + ": " + systemwords::noSuchFolder()},
        {dir.path(), &Editor::Savegxt_Click, "Cannot save " + dir.path() + ": Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        s.dialogs.messages.clear();
        s.gxtFilename.value = c.name;
        (s.editor.*c.handler)();
        const ScriptedDialogs::Shown message{c.message, "Error", ""};
        EXPECT_EQ(s.dialogs.messages, std::vector<ScriptedDialogs::Shown>{message});
        EXPECT_EQ(&s.store(), store);
        EXPECT_EQ(s.Keytables.entries, (std::vector<std::string>{"MAIN", "XTRA"}));
        EXPECT_EQ(s.Keytables.selected, 0);
        EXPECT_EQ(s.Keys.selected, 1);
        EXPECT_EQ(s.keyText.value, "Hi");
    }
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.gxt"});
    EXPECT_EQ(readBytes(good), workedExampleBytes);
}

// After a refused Load the File box still names the refused file: Save
// keeps it, whether the editor holds another archive or start-up's empty one.
TEST(LoadAndSave, SaveKeepsAFileThatLoadRefused)
{
    TempDir dir;
    const std::string cut = dir.add("cut.gxt", workedExampleBytes.substr(0, 100));
    const std::string message =
        "Cannot save " + cut
        + ": it is not a valid GXT archive: the file ends inside the key directory size of table 2 at byte 100";
    for (const bool startWithIt : {false, true}) {
        SCOPED_TRACE(startWithIt ? "started with it" : "typed after a Load");
        Session s(startWithIt ? cut : dir.add("a.gxt", workedExampleBytes));
        if (!startWithIt) {
            s.gxtFilename.value = cut;
            s.editor.Loadgxt_Click();
        }
        ASSERT_EQ(s.dialogs.messages.size(), 1u);
        s.dialogs.messages.clear();

        s.editor.Savegxt_Click();

        EXPECT_EQ(s.dialogs.messages, (std::vector<ScriptedDialogs::Shown>{{message, "Error", ""}}));
        EXPECT_EQ(readBytes(cut), workedExampleBytes.substr(0, 100));
    }
}

// Save need not look again at the file that the last Load read or the last
// Save wrote while it is unchanged; once another program has written to it,
// or put another file in its place, it is looked at as any other.
TEST(LoadAndSave, SaveLooksAgainAtAFileChangedSinceItWasLoadedOrSaved)
{
    TempDir dir;
    const std::string name = dir.add("a.gxt", workedExampleBytes);
    const std::string broken = "TABL and no more";
    const std::string refusal = "Cannot save " + name
                                + ": it is not a valid GXT archive: the directory size 1684955424 gives 140412952 "
                                  "key tables (the limit is 100) at byte 4";
    for (const bool saveFirst : {false, true}) {
        SCOPED_TRACE(saveFirst ? "saved" : "loaded");
        writeBytes(name, workedExampleBytes);
        Session s(name);
        if (saveFirst)
            s.editor.Savegxt_Click();
        ASSERT_TRUE(s.dialogs.messages.empty());
        for (const bool inPlace : {true, false}) {
            if (inPlace) {
                writeBytes(name, broken);
            } else {
                dir.add("other", broken);
                fs::rename(dir.file("other"), name);
            }
            s.dialogs.messages.clear();
            s.editor.Savegxt_Click();
            EXPECT_EQ(s.dialogs.messages, (std::vector<ScriptedDialogs::Shown>{{refusal, "Error", ""}}));
            EXPECT_EQ(readBytes(name), broken);
        }
    }
}

TEST(LoadAndSave, SaveWritesTheArchiveAndChangesOnlyTheOffsets)
{
    TempDir dir;
    const std::string saved = dir.file("b.gxt");
    Session s(dir.add("a.gxt", workedExampleBytes));
    s.Keys.userSelect(0);
    s.gxtFilename.value = saved;
    s.editor.Savegxt_Click();

    EXPECT_TRUE(s.dialogs.messages.empty());
    EXPECT_EQ(escaped(readBytes(saved)), escaped(workedExampleBytes));
    Contents expected = workedExample;
    expected[0].keys[0].offset = 72;
    expected[0].keys[1].offset = 80;
    expected[1].keys[0].offset = 124;
    EXPECT_EQ(contentsOf(s.store()), expected);
    EXPECT_EQ(s.Keys.entries, (std::vector<std::string>{"BYE", "HI"}));
    EXPECT_EQ(s.Keys.selected, 0);
    EXPECT_EQ(s.keyText.value, "Bye");
}

// Block and text offsets are 32-bit numbers: an archive whose file would be
// longer than they can address is refused instead of written with offsets
// that wrap around.
TEST(LoadAndSave, SaveRefusesAnArchiveTooLargeForItsOffsets)
{
    TempDir dir;
    const std::string name = dir.add("a.gxt", workedExampleBytes);
    Session s(name);
    ArchiveStore& store = s.store();
    // The worked example with the key HI's text long enough that the file
    // comes to one byte more than the offsets can address.
    const std::int64_t otherBytes = std::int64_t(workedExampleBytes.size()) - 2 * 2;
    store.setKeyText(1, 2, std::string(std::size_t((gxt::maxFileLength + 1 - otherBytes) / 2), 'x'));
    ASSERT_EQ(gxt::archiveLength(store), gxt::maxFileLength + 1);
    const std::int32_t offsetBefore = store.keyOffset(1, 2);

    s.editor.Savegxt_Click();

    const ScriptedDialogs::Shown message{
        "Cannot save " + name
            + ": the archive would be larger than 2147483647 bytes, more than its offsets can address",
        "Error", ""};
    EXPECT_EQ(s.dialogs.messages, std::vector<ScriptedDialogs::Shown>{message});
    EXPECT_EQ(readBytes(name), workedExampleBytes);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.gxt"});
    // The refused save leaves the store as it was, offsets included.
    EXPECT_EQ(store.keyOffset(1, 2), offsetBefore);
}

// "~/" at the start of the File box stands for the home folder, for Load and
// Save; messages name the file as it was typed.
TEST(LoadAndSave, TildeSlashStandsForTheHomeFolder)
{
    TempDir home;
    home.add("a.gxt", workedExampleBytes);
    std::optional<systemwords::ScopedVariable> homeSet(std::in_place, systemwords::homeVariable, home.path() + "/");
    Session s;

    s.gxtFilename.value = "~/a.gxt";
    s.editor.Loadgxt_Click();
    EXPECT_EQ(s.Keytables.entries, (std::vector<std::string>{"MAIN", "XTRA"}));
    s.gxtFilename.value = "~/b.gxt";
    s.editor.Savegxt_Click();
    EXPECT_EQ(escaped(readBytes(home.file("b.gxt"))), escaped(workedExampleBytes));
    EXPECT_TRUE(s.dialogs.messages.empty());
    s.gxtFilename.value = "~/missing.gxt";
    s.editor.Loadgxt_Click();

    homeSet.reset();
    const ScriptedDialogs::Shown message{"Cannot open ~/missing.gxt: " + systemwords::noSuchFile(), "Error", ""};
    EXPECT_EQ(s.dialogs.messages, std::vector<ScriptedDialogs::Shown>{message});
}

} // namespace tavrendel
