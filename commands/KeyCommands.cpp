#include "window/Editor.h"

// Placeholder until the key commands land.
void Editor::addKey_Click() {}
void Editor::renameKey_Click() {}
void Editor::removeKey_Click() {}
void Editor::Keys_DblClick() { renameKey_Click(); }
