#pragma once

namespace tavrendel {

class Editor;
class ListBox;

// The one place where the events of the editor's lists are bound to their
// handlers: a click selects (Keytables_Click, Keys_Click), a double-click
// renames the entry (Keytables_DblClick, Keys_DblClick). Every front end
// calls it with the lists it built, as the tests' doubles do; the buttons
// and keys that only a window has are bound by that window.
void connectEvents(Editor& editor, ListBox& Keytables, ListBox& Keys);

} // namespace tavrendel
