#include "StructureFixture.h"
#include "support/GxtFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tavrendel {

using namespace std::string_literals;
using namespace structure;
using fixtures::le32;
using fixtures::text;

namespace {

// MAIN {BYE "Bye", HI "Hi"}, "SHOPS\0xy" {OPEN "Café"}, ZOO {CAT "Meow",
// DOG "Woof"}: names as a file may hold them, with bytes after the NUL.
std::string loadedArchive()
{
    return "TABL"s + le32(36)                                    //   0
           + "MAIN\0   "s + le32(44)                             //   8
           + "SHOPS\0xy"s + le32(100)                            //  20
           + "ZOO\0    "s + le32(148)                            //  32
           + "TKEY" + le32(24)                                   //  44 MAIN
           + le32(0) + "BYE\0\0\0\0\0"s + le32(8) + "HI\0     "s //  52
           + "TDAT" + le32(14)                                   //  76
           + text("Bye") + text("Hi") + "\0\0"s                  //  84, aligned to 100
           + "SHOPS\0xy"s + "TKEY" + le32(12)                    // 100
           + le32(0) + "OPEN\0\0\0\0"s                           // 116
           + "TDAT" + le32(10)                                   // 128
           + text("Caf\xE9") + "\0\0"s                           // 136, aligned to 148
           + "ZOO\0    "s + "TKEY" + le32(24)                    // 148
           + le32(0) + "CAT\0    "s + le32(10) + "DOG\0    "s    // 164
           + "TDAT" + le32(20)                                   // 188
           + text("Meow") + text("Woof");                        // 196, ends at 216
}

// After the session: MAIN {ALOHA "Hey", BYE "Bye"}, BANK {SAFE "Full"},
// PARK {ANT "Meow"}, "SHOPS\0xy" {OPEN "Café"}.
std::string savedArchive()
{
    return "TABL"s + le32(48)                                    //   0
           + "MAIN\0   "s + le32(56)                             //   8
           + "BANK\0   "s + le32(112)                            //  20
           + "PARK\0   "s + le32(160)                            //  32
           + "SHOPS\0xy"s + le32(208)                            //  44
           + "TKEY" + le32(24)                                   //  56 MAIN
           + le32(0) + "ALOHA\0  "s + le32(8) + "BYE\0\0\0\0\0"s //  64
           + "TDAT" + le32(16)                                   //  88
           + text("Hey") + text("Bye")                           //  96, ends at 112
           + "BANK\0   "s + "TKEY" + le32(12)                    // 112
           + le32(0) + "SAFE\0   "s                              // 128
           + "TDAT" + le32(10)                                   // 140
           + text("Full") + "\0\0"s                              // 148, aligned to 160
           + "PARK\0   "s + "TKEY" + le32(12)                    // 160
           + le32(0) + "ANT\0    "s                              // 176
           + "TDAT" + le32(10)                                   // 188
           + text("Meow") + "\0\0"s                              // 196, aligned to 208
           + "SHOPS\0xy"s + "TKEY" + le32(12)                    // 208
           + le32(0) + "OPEN\0\0\0\0"s                           // 224
           + "TDAT" + le32(10)                                   // 236
           + text("Caf\xE9");                                    // 244, ends at 254
}

TEST(Scenario, LoadEditTheStructureAndTextsThenSave)
{
    const TempDir folder;
    writeBytes(folder.file("in.gxt"), loadedArchive());
    Session s;
    s.gxtFilename.value = folder.file("in.gxt");
    s.editor.Loadgxt_Click();
    ASSERT_TRUE(s.dialogs.messages.empty());
    ASSERT_EQ(s.Keytables.entries, (Names{"MAIN", "SHOPS", "ZOO"}));
    ASSERT_EQ(s.Keys.entries, (Names{"BYE", "HI"}));

    // A new table moves up past SHOPS and ZOO; a key and its text go into it.
    s.dialogs.answers = {"bank", "safe"};
    addKeytable_Click(s.editor);
    EXPECT_EQ(s.Keytables.entries, (Names{"MAIN", "BANK", "SHOPS", "ZOO"}));
    addKey_Click(s.editor);
    s.Keys.userSelect(0);
    s.keyText.value = "Full";
    s.editor.applyText_Click();

    // In ZOO: CAT renamed in place, DOG removed; then ZOO renamed past SHOPS.
    s.Keytables.userSelect(3);
    s.Keys.userSelect(0);
    s.dialogs.answers = {"ant"};
    renameKey_Click(s.editor);
    s.Keys.userSelect(1);
    removeKey_Click(s.editor);
    EXPECT_EQ(s.Keys.entries, Names{"ANT"});
    s.dialogs.answers = {"park"};
    renameKeytable_Click(s.editor);
    EXPECT_EQ(s.Keytables.entries, (Names{"MAIN", "BANK", "PARK", "SHOPS"}));
    EXPECT_EQ(s.Keys.entries, Names{"ANT"});

    // In MAIN: a key added before the others gets a text; HI goes.
    s.Keytables.userSelect(0);
    s.dialogs.answers = {"aloha"};
    addKey_Click(s.editor);
    EXPECT_EQ(s.Keys.entries, (Names{"ALOHA", "BYE", "HI"}));
    s.keyText.value = "Hey";
    s.editor.applyText_Click();
    s.Keys.userSelect(2);
    removeKey_Click(s.editor);

    // A table added and removed again leaves no trace.
    s.dialogs.answers = {"temp"};
    addKeytable_Click(s.editor);
    s.Keytables.userSelect(4);
    removeKeytable_Click(s.editor);
    EXPECT_EQ(s.Keytables.entries, (Names{"MAIN", "BANK", "PARK", "SHOPS"}));

    // The loaded text with a character beyond ASCII is still there.
    s.Keytables.userSelect(3);
    s.Keys.userSelect(0);
    EXPECT_EQ(s.keyText.value, "Caf\u00E9");

    s.gxtFilename.value = folder.file("out.gxt");
    s.editor.Savegxt_Click();

    EXPECT_TRUE(s.dialogs.messages.empty());
    EXPECT_EQ(readBytes(folder.file("out.gxt")), savedArchive());
    const ArchiveStore& store = s.store();
    EXPECT_EQ(store.keyOffset(1, 1), 96);
    EXPECT_EQ(store.keyOffset(1, 2), 104);
    EXPECT_EQ(store.keyOffset(2, 1), 148);
    EXPECT_EQ(store.keyOffset(3, 1), 196);
    EXPECT_EQ(store.keyOffset(4, 1), 244);
}

} // namespace

} // namespace tavrendel
