#pragma once

#include "archive/ArchiveStore.h"
#include "editor/Controls.h"
#include "files/Files.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavrendel {

// The window object `main` without its widgets: it owns the archive store,
// keeps the two lists and the text box in step with it, and holds the
// handlers of start-up, Load and Save, the selections and the text buttons.
// Only its own member functions change the store, and each changes the
// lists and the selection with it. The key table and key commands
// (commands/) are functions of the same handler names that take the editor:
// they ask for names and check what must hold first, then call the change.
// The Qt window (window/) builds the controls and forwards each event; tests
// drive the editor through plain doubles of the controls, with no display.
//
// The handlers are grouped by what they do: start-up, selection and text
// (Editor.cpp), Load and Save (EditorFiles.cpp), Find (EditorFind.cpp), and
// the changes of tables and keys (EditorEntries.cpp).
class Editor {
public:
    struct Controls {
        TextBox& gxtFilename;
        ListBox& Keytables;
        ListBox& Keys;
        TextBox& keyText;
        Dialogs& dialogs;
    };

    // commandLine: the archive to load at start-up, "" for none.
    Editor(Controls controls, std::string commandLine);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    void Form_Load();

    void Loadgxt_Click();
    void Savegxt_Click();

    void Keytables_Click();
    void Keys_Click();

    void applyText_Click();
    void clearText_Click();

    // Find (Ctrl+F) asks for a text or key name, with the last one as its
    // default, and selects the next key whose name or text holds it; Find
    // next (F3) looks for the last answer again without asking, or asks when
    // there is none yet. The search starts after the selected key and goes
    // round every table once; a match selects its table and key as clicks
    // do, and no match is reported with nothing changed.
    void findKey_Click();
    void findNext_Click();

    // The changes of the commands, each made to the store, its list and
    // the selection together. Names are in code page bytes, and the commands
    // have checked them (not empty, not there yet) and the limits. An added
    // or renamed table or key moves to its sorted place and ends selected
    // there; a removed one leaves the one after it selected, or the one
    // before it when it was the last, or none. MAIN, table 1, is never
    // renamed or removed.
    void addKeytable(const std::string& name);
    void renameKeytable(int t, const std::string& name);
    void removeKeytable(int t);
    // Keys of the selected table.
    void addKey(const std::string& name);
    void renameKey(int k, const std::string& name);
    void removeKey(int k);

    // Takes a whole archive in place of the one it holds, as Load takes the
    // one it read: its tables are listed and MAIN is selected.
    void takeArchive(std::unique_ptr<ArchiveStore> archive);

    // The message convention: a modal box titled "Error" with the message.
    void showError(const std::string& message);
    // An input box: the answer, or "" when the user cancels.
    std::string inputBox(const std::string& prompt, const std::string& title, const std::string& defaultAnswer);

    const ArchiveStore& store() const { return *store_; }

    // The slots of the selected table and of the selected key of it, 0 when
    // nothing is selected in the list.
    int selectedTable() const { return Keytables.selectedIndex() + 1; }
    int selectedKey() const { return Keys.selectedIndex() + 1; }
    // Selects slot t or k in its list, as a click does; 0 selects nothing.
    void selectTable(int t) { Keytables.setSelectedIndex(t - 1); }
    void selectKey(int k) { Keys.setSelectedIndex(k - 1); }

private:
    // Tests set up an archive straight in the store, as a loaded file leaves
    // it, through this one friend of theirs (tests/support/FakeControls.h).
    friend struct EditorFixture;

    // Moves the table or key just added or renamed to its place, in the
    // store and in its list, selecting it after each step. The list is
    // hidden meanwhile. Returns the slot where it ended.
    std::int32_t reSortKeytables(std::int32_t addedTable);
    std::int32_t reSortKeys(std::int32_t addedKey);

    // The controls, as the window object's members. List entry i stands for
    // slot i + 1 of the store.
    TextBox& gxtFilename;
    ListBox& Keytables;
    ListBox& Keys;
    TextBox& keyText;
    Dialogs& dialogs;

    // Shows the visible names of the tables in Keytables, slot order.
    void fillKeytables();
    // Looks for lastFind_ from after the selected key and selects the match.
    void findAgain();

    // Whether the name holds the file that the last Load read or the last
    // Save wrote, unchanged since: an archive that Load accepts, which Save
    // may replace without reading it again.
    bool holdsKnownArchive(const std::string& fileName) const;

    std::string commandLine_;
    // The state of that file when it was read or written.
    std::optional<tavrendel::FileStamp> knownArchive_;
    // The last answer of the Find box, "" before the first.
    std::string lastFind_;
    // Held by pointer so that Load can take a fully read archive in one step.
    std::unique_ptr<ArchiveStore> store_;
};

} // namespace tavrendel
