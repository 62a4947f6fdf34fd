#include "editor/Editor.h"

#include "archive/CodePage.h"

namespace tavrendel {

// The changes of tables and keys. The store changes first, then the list
// shows it, then the selection moves: a click handler that the selection
// runs reads the store and the list as they now are.

void Editor::addKeytable(const std::string& name)
{
    store_->addTable(makeName(name));
    const int n = store_->tableCount();
    Keytables.append(codepage::toUtf8(name));
    // A table that moved is selected at its place already. One that stayed
    // last is selected too: the next key Add or Apply must go into the table
    // just made, not into the one selected before.
    if (reSortKeytables(n) == n)
        selectTable(n);
}

void Editor::renameKeytable(int t, const std::string& name)
{
    store_->setTableName(t, makeName(name));
    Keytables.setEntryText(t - 1, codepage::toUtf8(name));
    reSortKeytables(t);
}

void Editor::removeKeytable(int t)
{
    const int m = store_->tableCount();
    // The tables after it move down one slot.
    store_->removeTable(t);
    Keytables.removeEntry(t - 1);
    // The table that followed it, or the one before it when it was the last.
    selectTable(t < m ? t : t - 1);
}

void Editor::addKey(const std::string& name)
{
    const int t = selectedTable();
    // An empty text; the offset, which only Load and Save use, is 0.
    store_->addKey(t, makeName(name));
    const int n = store_->keyCount(t);
    Keys.append(codepage::toUtf8(name));
    // The new key ends selected, with its empty text shown, also when it
    // stayed last: a text typed next and applied must go into it.
    if (reSortKeys(n) == n)
        selectKey(n);
}

void Editor::renameKey(int k, const std::string& name)
{
    // Text and offset stay with the key.
    store_->setKeyName(selectedTable(), k, makeName(name));
    Keys.setEntryText(k - 1, codepage::toUtf8(name));
    reSortKeys(k);
}

void Editor::removeKey(int k)
{
    const int n = store_->keyCount(selectedTable());
    store_->removeKey(selectedTable(), k);
    Keys.removeEntry(k - 1);
    // The key that followed it, or the one before it when it was the last;
    // none (slot 0, which empties keyText) when no key is left.
    selectKey(k < n ? k : k - 1);
}

} // namespace tavrendel
