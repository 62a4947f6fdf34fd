#include "commands/KeytableCommands.h"

#include "archive/CodePage.h"
#include "editor/Editor.h"
#include "editor/NameEntry.h"

namespace {

const std::string tableNamePrompt = "New key table name:";

// Exact comparison with the visible name of every table, "MAIN" and the
// table being renamed included.
bool keytableExists(const ArchiveStore& store, const std::string& name)
{
    const int count = store.keytableCount;
    for (int i = 1; i <= count; ++i) {
        if (cString(store.keytableNames[i]) == name)
            return true;
    }
    return false;
}

// The first precondition of Rename and Remove that fails, or "" when a table
// other than "MAIN" is selected.
std::string tableSelectionError(const ListBox& Keytables, const std::string& mainError)
{
    if (Keytables.selectedIndex() == -1)
        return "No key table selected";
    if (Keytables.selectedIndex() == 0)
        return mainError;
    return {};
}

} // namespace

void addKeytable_Click(Editor& editor)
{
    ArchiveStore& store = editor.store();
    if (store.keytableCount >= ArchiveStore::maxTables) {
        editor.showError("Cannot add more than 100 key tables");
        return;
    }
    const std::string name = nameentry::readName(editor, tableNamePrompt, "Add key table", "");
    if (name.empty())
        return;
    if (keytableExists(store, name)) {
        editor.showError(nameentry::duplicateMessage(name));
        return;
    }
    const int n = ++store.keytableCount;
    // The key records of slot n keep whatever they held; with a count of 0
    // none of them is shown.
    store.keytableNames[n] = makeName(name);
    store.keyCounts[n] = 0;
    editor.Keytables.append(codepage::toUtf8(name));
    // A table that moved is selected at its place already. One that stayed
    // last is selected too: the next key Add or Apply must go into the table
    // just made, not into the one selected before.
    if (editor.reSortKeytables(n) == n)
        editor.Keytables.setSelectedIndex(n - 1);
}

void renameKeytable_Click(Editor& editor)
{
    const std::string error = tableSelectionError(editor.Keytables, "Cannot rename MAIN key table");
    if (!error.empty()) {
        editor.showError(error);
        return;
    }
    ArchiveStore& store = editor.store();
    const int t = editor.Keytables.selectedIndex() + 1;
    const std::string old = cString(store.keytableNames[t]);
    const std::string name = nameentry::readName(editor, tableNamePrompt, "Rename key table", codepage::toUtf8(old));
    if (name.empty() || name == old)
        return;
    if (keytableExists(store, name)) {
        editor.showError(nameentry::duplicateMessage(name));
        return;
    }
    store.keytableNames[t] = makeName(name);
    editor.Keytables.setEntryText(t - 1, codepage::toUtf8(name));
    editor.reSortKeytables(t);
}

void removeKeytable_Click(Editor& editor)
{
    const std::string error = tableSelectionError(editor.Keytables, "Cannot remove MAIN key table");
    if (!error.empty()) {
        editor.showError(error);
        return;
    }
    ArchiveStore& store = editor.store();
    const int s = editor.Keytables.selectedIndex() + 1;
    const int m = store.keytableCount;
    store.keytableCount = m - 1;
    // The tables after it move down one slot. Only the keys in use are
    // copied; the slots above a table's count, and all of slot m, keep their
    // old records and are never shown.
    for (int i = s; i <= m - 1; ++i) {
        store.keytableNames[i] = store.keytableNames[i + 1];
        store.keyCounts[i] = store.keyCounts[i + 1];
        for (int j = 1; j <= store.keyCounts[i]; ++j)
            store.keyRecords(i, j) = store.keyRecords(i + 1, j);
    }
    editor.Keytables.removeEntry(s - 1);
    // The table that followed it, or the one before it when it was the last.
    editor.Keytables.setSelectedIndex(s < m ? s - 1 : s - 2);
}

void Keytables_DblClick(Editor& editor)
{
    renameKeytable_Click(editor);
}
