#include "window/Editor.h"

// Placeholder until the key table commands land.
void Editor::addKeytable_Click() {}
void Editor::renameKeytable_Click() {}
void Editor::removeKeytable_Click() {}
void Editor::Keytables_DblClick() { renameKeytable_Click(); }
