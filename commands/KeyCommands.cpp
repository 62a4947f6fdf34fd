#include "commands/KeyCommands.h"

#include "archive/CodePage.h"
#include "editor/Editor.h"
#include "editor/NameEntry.h"

namespace {

const std::string keyNamePrompt = "New key name:";

// Exact comparison with the visible name of every key of table t, the key
// being renamed included.
bool keyExists(const ArchiveStore& store, int t, const std::string& name)
{
    const int count = store.keyCount(t);
    for (int i = 1; i <= count; ++i) {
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
    if (editor.Keys.count() == 0)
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
    ArchiveStore& store = editor.store();
    const int t = editor.selectedTable();
    if (store.keyCount(t) >= ArchiveStore::maxKeys) {
        editor.showError("Cannot add more than 3000 keys to a key table");
        return;
    }
    const std::string name = nameentry::readName(editor, keyNamePrompt, "Add key", "");
    if (name.empty())
        return;
    if (keyExists(store, t, name)) {
        editor.showError(nameentry::duplicateMessage(name));
        return;
    }
    // An empty text; the offset, which only Load and Save use, is 0.
    store.addKey(t, makeName(name));
    const int n = store.keyCount(t);
    editor.Keys.append(codepage::toUtf8(name));
    // The new key ends selected, with its empty text shown, also when it
    // stayed last: a text typed next and applied must go into it.
    if (editor.reSortKeys(n) == n)
        editor.selectKey(n);
}

void renameKey_Click(Editor& editor)
{
    if (const std::string error = keySelectionError(editor); !error.empty()) {
        editor.showError(error);
        return;
    }
    ArchiveStore& store = editor.store();
    const int t = editor.selectedTable();
    const int k = editor.selectedKey();
    const std::string current = cString(store.keyName(t, k));
    const std::string name = nameentry::readName(editor, keyNamePrompt, "Rename key", codepage::toUtf8(current));
    if (name.empty() || name == current)
        return;
    if (keyExists(store, t, name)) {
        editor.showError(nameentry::duplicateMessage(name));
        return;
    }
    // Text and offset stay with the key.
    store.setKeyName(t, k, makeName(name));
    editor.Keys.setEntryText(k - 1, codepage::toUtf8(name));
    editor.reSortKeys(k);
}

void removeKey_Click(Editor& editor)
{
    if (const std::string error = keySelectionError(editor); !error.empty()) {
        editor.showError(error);
        return;
    }
    const int s = editor.selectedKey();
    const int n = editor.Keys.count();
    editor.store().removeKey(editor.selectedTable(), s);
    editor.Keys.removeEntry(s - 1);
    // The key that followed it, or the one before it when it was the last;
    // none (slot 0, which empties keyText) when no key is left.
    editor.selectKey(s < n ? s : s - 1);
}

void Keys_DblClick(Editor& editor)
{
    renameKey_Click(editor);
}
