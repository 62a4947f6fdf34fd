#pragma once

namespace tavrendel {

class Editor;

// The key commands of the window, on the keys of the selected key table:
// each checks its preconditions in order and reports the first that fails
// with the message convention, having changed nothing.

void addKey_Click(Editor& editor);
void renameKey_Click(Editor& editor);
void removeKey_Click(Editor& editor);
// A double-click on a key renames it.
void Keys_DblClick(Editor& editor);

} // namespace tavrendel
