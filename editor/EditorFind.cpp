#include "editor/Editor.h"

#include "editor/KeySearch.h"

namespace tavrendel {

void Editor::findKey_Click()
{
    const std::string answer = dialogs.inputBox("Find text or key name:", "Find", lastFind_);
    if (answer.empty())
        return;
    lastFind_ = answer;
    findAgain();
}

void Editor::findNext_Click()
{
    if (lastFind_.empty()) {
        findKey_Click();
        return;
    }
    findAgain();
}

void Editor::findAgain()
{
    const int table = selectedTable();
    const int key = selectedKey();
    // After the selected key, so that the selected key itself comes last;
    // with no key selected from the table's first key, and with no table
    // selected from MAIN's.
    const keysearch::Place start = table == 0 ? keysearch::Place{1, 1}
                                   : key == 0 ? keysearch::Place{table, 1}
                                              : keysearch::Place{table, key + 1};
    // An answer that the code page cannot hold is in no key.
    const Result<keysearch::Pattern> pattern = keysearch::Pattern::fromAnswer(lastFind_);
    const std::optional<keysearch::Place> found =
        pattern ? keysearch::findFrom(*store_, *pattern, start) : std::nullopt;
    if (!found) {
        showError("Not found: " + lastFind_);
        return;
    }
    // The same clicks as the user's: the table's keys are listed, the key's
    // text is shown and an edit that was not applied is dropped. When the
    // only match is the selected key itself, the selection stays and so
    // does the edit.
    if (found->table != table)
        selectTable(found->table);
    if (found->table != table || found->key != key)
        selectKey(found->key);
}

} // namespace tavrendel
