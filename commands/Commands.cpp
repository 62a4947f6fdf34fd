#include "commands/Commands.h"

#include "commands/KeyCommands.h"
#include "commands/KeytableCommands.h"
#include "editor/Editor.h"

void connectCommands(Editor& editor)
{
    editor.Keytables.doubleClicked = [&editor] { Keytables_DblClick(editor); };
    editor.Keys.doubleClicked = [&editor] { Keys_DblClick(editor); };
}
