/*
 * Implements the add, rename and remove commands for key tables and the double-click that reuses
 * rename. Slot 1 is MAIN: tableSelectionError refuses it with a message that names the command, so
 * MAIN is never renamed or removed. Each command reports its first failing check, reads a code
 * page name, rejects exact duplicates among all tables and then calls the editor's change.
 */
#include "commands/KeytableCommands.h"

#include "archive/CodePage.h"
#include "editor/Editor.h"
#include "editor/NameEntry.h"

namespace tavrendel {

namespace {

const std::string tableNamePrompt = "New key table name:";

// Exact comparison with the visible name of every table, "MAIN" and the
// table being renamed included.
bool keytableExists(const ArchiveStore& store, const std::string& name)
{
    const int count = store.tableCount();
    for (int i = 1; i <= count; ++i) {
        if (cString(store.tableName(i)) == name)
            return true;
    }
    return false;
}

// The first precondition of Rename and Remove that fails, or "" when a table
// other than "MAIN" is selected.
std::string tableSelectionError(const Editor& editor, const std::string& mainError)
{
    if (editor.selectedTable() == 0)
        return "No key table selected";
    if (editor.selectedTable() == 1)
        return mainError;
    return {};
}

} // namespace

void addKeytable_Click(Editor& editor)
{
    const ArchiveStore& store = editor.store();
    // Unlike the key commands, adding a table needs no selection; only the table count is checked,
    // and that happens before the input box opens.
    if (store.tableCount() >= ArchiveStore::maxTables) {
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
    editor.addKeytable(name);
}

void renameKeytable_Click(Editor& editor)
{
    const std::string error = tableSelectionError(editor, "Cannot rename MAIN key table");
    if (!error.empty()) {
        editor.showError(error);
        return;
    }
    const ArchiveStore& store = editor.store();
    const int t = editor.selectedTable();
    const std::string old = cString(store.tableName(t));
    const std::string name = nameentry::readName(editor, tableNamePrompt, "Rename key table", codepage::toUtf8(old));
    // Comparing with the old bytes first keeps keytableExists from matching the table against
    // itself and reporting a duplicate.
    if (name.empty() || name == old)
        return;
    if (keytableExists(store, name)) {
        editor.showError(nameentry::duplicateMessage(name));
        return;
    }
    editor.renameKeytable(t, name);
}

void removeKeytable_Click(Editor& editor)
{
    const std::string error = tableSelectionError(editor, "Cannot remove MAIN key table");
    if (!error.empty()) {
        editor.showError(error);
        return;
    }
    // The selected slot is at least 2 here, so MAIN is never passed on.
    editor.removeKeytable(editor.selectedTable());
}

void Keytables_DblClick(Editor& editor)
{
    renameKeytable_Click(editor);
}

} // namespace tavrendel
