/*
 * Implements the add, rename and remove commands for the keys of the selected table, plus the
 * double-click that reuses rename. Each command checks its preconditions against the editor's
 * selection and store, asks for a name through nameentry::readName, rejects a name that matches an
 * existing key byte for byte, and only then calls the editor's change, which updates the store and
 * the lists together.
 */
#include "commands/KeyCommands.h"

#include "archive/CodePage.h"
#include "editor/Editor.h"
#include "editor/NameEntry.h"

namespace tavrendel {

namespace {

const std::string keyNamePrompt = "New key name:";

// Exact comparison with the visible name of every key of table t, the key
// being renamed included.
bool keyExists(const ArchiveStore& store, int t, const std::string& name)
{
    const int count = store.keyCount(t);
    for (int i = 1; i <= count; ++i) {
        // Slots run from 1 to count, matching the store's 1-based numbering; names compare as code
        // page bytes, the form that readName returns.
        if (cString(store.keyName(t, i)) == name)
            return true;
    }
    return false;
}

// The first precondition of Rename and Remove that fails, or "" when a key
// of the selected table is selected.
std::string keySelectionError(const Editor& editor)
{
    if (editor.selectedTable() == 0)
        return "No key table selected";
    if (editor.store().keyCount(editor.selectedTable()) == 0)
        return "No keys";
    if (editor.selectedKey() == 0)
        return "No key selected";
    return {};
}

} // namespace

void addKey_Click(Editor& editor)
{
    if (editor.selectedTable() == 0) {
        editor.showError("No key table selected");
        return;
    }
    const ArchiveStore& store = editor.store();
    const int t = editor.selectedTable();
    // A table already at maxKeys is refused before the input box opens, so the user never types a
    // name that cannot be added.
    if (store.keyCount(t) >= ArchiveStore::maxKeys) {
        editor.showError("Cannot add more than 3000 keys to a key table");
        return;
    }
    const std::string name = nameentry::readName(editor, keyNamePrompt, "Add key", "");
    // An empty name covers a cancel, an empty answer and unstorable characters, which readName has
    // already reported; nothing changes.
    if (name.empty())
        return;
    if (keyExists(store, t, name)) {
        editor.showError(nameentry::duplicateMessage(name));
        return;
    }
    editor.addKey(name);
}

void renameKey_Click(Editor& editor)
{
    if (const std::string error = keySelectionError(editor); !error.empty()) {
        editor.showError(error);
        return;
    }
    const ArchiveStore& store = editor.store();
    const int t = editor.selectedTable();
    const int k = editor.selectedKey();
    const std::string current = cString(store.keyName(t, k));
    const std::string name = nameentry::readName(editor, keyNamePrompt, "Rename key", codepage::toUtf8(current));
    // Without this equality check, keyExists would find the unchanged key itself and report it as
    // a duplicate.
    if (name.empty() || name == current)
        return;
    if (keyExists(store, t, name)) {
        editor.showError(nameentry::duplicateMessage(name));
        return;
    }
    editor.renameKey(k, name);
}

void removeKey_Click(Editor& editor)
{
    if (const std::string error = keySelectionError(editor); !error.empty()) {
        editor.showError(error);
        return;
    }
    editor.removeKey(editor.selectedKey());
}

void Keys_DblClick(Editor& editor)
{
    renameKey_Click(editor);
}

} // namespace tavrendel
