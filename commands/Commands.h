#pragma once

class Editor;

// Binds the list events that run commands (a double-click renames the
// entry) to the editor's lists, as the window does.
void connectCommands(Editor& editor);
