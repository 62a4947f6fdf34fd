#include "StructureFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavrendel {

using namespace structure;

// connectEvents binds each button and key of the window to its handler: a
// press does exactly what a call of that handler does, and something.
namespace {

// What a session shows after an action, all of which some handler changes.
struct Outcome {
    Snapshot shot;
    std::vector<Shown> inputs;
    std::vector<Shown> messages;
};

// MAIN (M1, M2) and TAB (T1, T2); the last Find looked for T, which left
// T1 selected; the text box edited; the File box naming a file in a folder
// that is not there. Then the action, each input box cancelled.
Outcome outcome(const std::string& fileName, const std::function<void(Session&)>& act)
{
    Session s;
    setUp(s, {{"TAB", {"T1", "T2"}}}, {"M1", "M2"});
    s.gxtFilename.value = fileName;
    s.dialogs.answers = {"t"};
    s.editor.findKey_Click();
    s.keyText.value = "typed";
    s.dialogs.inputs.clear();
    s.dialogs.answers = {"", ""};

    act(s);
    return {snapshot(s), s.dialogs.inputs, s.dialogs.messages};
}

TEST(Events, EveryButtonAndKeyRunsItsHandler)
{
    const struct {
        const char* what;
        Button WindowButtons::*button;
        std::function<void(Editor&)> handler;
    } cases[] = {
        {"Load", &WindowButtons::Loadgxt, [](Editor& e) { e.Loadgxt_Click(); }},
        {"Enter in the File box", &WindowButtons::gxtFilenameEnter, [](Editor& e) { e.Loadgxt_Click(); }},
        {"Save", &WindowButtons::Savegxt, [](Editor& e) { e.Savegxt_Click(); }},
        {"Ctrl+S", &WindowButtons::ctrlS, [](Editor& e) { e.Savegxt_Click(); }},
        {"Ctrl+F", &WindowButtons::ctrlF, [](Editor& e) { e.findKey_Click(); }},
        {"F3", &WindowButtons::f3, [](Editor& e) { e.findNext_Click(); }},
        {"add a table", &WindowButtons::addKeytable, addKeytable_Click},
        {"rename a table", &WindowButtons::renameKeytable, renameKeytable_Click},
        {"F2 in the tables", &WindowButtons::keytablesF2, Keytables_DblClick},
        {"remove a table", &WindowButtons::removeKeytable, removeKeytable_Click},
        {"add a key", &WindowButtons::addKey, addKey_Click},
        {"rename a key", &WindowButtons::renameKey, renameKey_Click},
        {"F2 in the keys", &WindowButtons::keysF2, Keys_DblClick},
        {"remove a key", &WindowButtons::removeKey, removeKey_Click},
        {"Clear", &WindowButtons::clearText, [](Editor& e) { e.clearText_Click(); }},
        {"Apply", &WindowButtons::applyText, [](Editor& e) { e.applyText_Click(); }},
    };
    TempDir dir;
    const std::string fileName = dir.path() + "/missing/texts.gxt";
    const Outcome untouched = outcome(fileName, [](Session&) {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome pressed = outcome(fileName, [&](Session& s) { (s.buttons.*c.button).press(); });
        const Outcome called = outcome(fileName, [&](Session& s) { c.handler(s.editor); });

        EXPECT_EQ(pressed.shot, called.shot);
        EXPECT_EQ(pressed.inputs, called.inputs);
        EXPECT_EQ(pressed.messages, called.messages);
        EXPECT_FALSE(pressed.shot == untouched.shot && pressed.inputs.empty() && pressed.messages.empty());
    }
}

} // namespace

} // namespace tavrendel
