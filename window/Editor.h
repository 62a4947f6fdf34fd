#pragma once

#include "archive/ArchiveStore.h"
#include "window/Controls.h"

#include <cstdint>
#include <memory>
#include <string>

// The window object `main` without its widgets: it owns the archive store,
// keeps the two lists and the text box in step with it, and holds one
// handler for every event of the window. The Qt window (MainWindow) builds
// the controls and forwards each event here; tests drive it through plain
// doubles of the controls, with no display.
//
// The handlers are grouped by what they do: start-up, selection and text
// (Editor.cpp), Load and Save (EditorFiles.cpp), the key table and key
// commands (commands/).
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

    void Form_Load();

    void Loadgxt_Click();
    void Savegxt_Click();

    void Keytables_Click();
    void Keytables_DblClick();
    void Keys_Click();
    void Keys_DblClick();

    void addKeytable_Click();
    void renameKeytable_Click();
    void removeKeytable_Click();
    void addKey_Click();
    void renameKey_Click();
    void removeKey_Click();

    void applyText_Click();
    void clearText_Click();

    static std::string cString(std::string_view Text) { return ::cString(Text); }
    void reSortKeytables(std::int32_t addedTable);
    void reSortKeys(std::int32_t addedKey);

    const ArchiveStore& store() const { return *store_; }
    ArchiveStore& store() { return *store_; }

private:
    // The message convention: a modal box titled "Error" with the message.
    void showError(const std::string& message);
    // Shows the visible names of the tables in Keytables, slot order.
    void fillKeytables();
    // Asks for a table or key name with an input box (commands/NameEntry.cpp).
    // Returns the new name in code page bytes, or "" when the command is to
    // end: an empty or cancelled answer (silently) or a character that cannot
    // be stored (after its message).
    std::string readName(const std::string& prompt, const std::string& title, const std::string& defaultAnswer);

    TextBox& gxtFilename;
    ListBox& Keytables;
    ListBox& Keys;
    TextBox& keyText;
    Dialogs& dialogs;
    std::string commandLine_;
    // Held by pointer so that Load can take a fully read archive in one step.
    std::unique_ptr<ArchiveStore> store_;
};
