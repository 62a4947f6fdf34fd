#pragma once

#include "editor/Controls.h"

namespace tavrendel {

class Editor;

// The buttons of the window, and the keys that act as buttons wherever the
// focus is in the window (and not while a dialog is open over it). Every
// front end has each of them, and presses them as its user does.
struct WindowButtons {
    Button Loadgxt;
    Button Savegxt;
    Button addKeytable;
    Button renameKeytable;
    Button removeKeytable;
    Button addKey;
    Button renameKey;
    Button removeKey;
    Button clearText;
    Button applyText;
    // Enter in the File box, when it is not taken by the box itself.
    Button gxtFilenameEnter;
    Button ctrlS;
    Button ctrlF;
    Button f3;
    // F2 in either list, where it has the focus.
    Button keytablesF2;
    Button keysF2;
};

// The one place where the events of the window are bound to their handlers,
// the same for every front end and for the tests' doubles. A click in a
// list selects (Keytables_Click, Keys_Click) and a double-click or F2 renames
// the entry (Keytables_DblClick, Keys_DblClick); each button runs the
// handler of its name (Loadgxt_Click, addKeytable_Click, ...); Enter in the
// File box loads, Ctrl+S saves, Ctrl+F finds (findKey_Click) and F3 finds
// the next (findNext_Click).
void connectEvents(Editor& editor, ListBox& Keytables, ListBox& Keys, WindowButtons& buttons);

} // namespace tavrendel
