#pragma once

namespace tavrendel {

class Editor;

// The key table commands of the window, on the editor's store and lists:
// each checks its preconditions in order and reports the first that fails
// with the message convention, having changed nothing.

void addKeytable_Click(Editor& editor);
void renameKeytable_Click(Editor& editor);
void removeKeytable_Click(Editor& editor);
// A double-click on a table renames it.
void Keytables_DblClick(Editor& editor);

} // namespace tavrendel
