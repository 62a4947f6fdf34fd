/*
 * Binds each list's click to the editor's selection handler and its double-click to the matching
 * rename command; the lambdas hold only a reference to the editor.
 */
#include "commands/Commands.h"

#include "commands/KeyCommands.h"
#include "commands/KeytableCommands.h"
#include "editor/Controls.h"
#include "editor/Editor.h"

namespace tavrendel {

void connectEvents(Editor& editor, ListBox& Keytables, ListBox& Keys)
{
    Keytables.clicked = [&editor] { editor.Keytables_Click(); };
    Keys.clicked = [&editor] { editor.Keys_Click(); };
    Keytables.doubleClicked = [&editor] { Keytables_DblClick(editor); };
    Keys.doubleClicked = [&editor] { Keys_DblClick(editor); };
}

} // namespace tavrendel
