#include "commands/Commands.h"

#include "commands/KeyCommands.h"
#include "commands/KeytableCommands.h"
#include "editor/Editor.h"

namespace tavrendel {

void connectEvents(Editor& editor, ListBox& Keytables, ListBox& Keys, WindowButtons& buttons)
{
    Editor* e = &editor;
    Keytables.clicked = [e] { e->Keytables_Click(); };
    Keys.clicked = [e] { e->Keys_Click(); };
    Keytables.doubleClicked = [e] { Keytables_DblClick(*e); };
    Keys.doubleClicked = [e] { Keys_DblClick(*e); };

    buttons.Loadgxt.clicked = [e] { e->Loadgxt_Click(); };
    buttons.Savegxt.clicked = [e] { e->Savegxt_Click(); };
    buttons.addKeytable.clicked = [e] { addKeytable_Click(*e); };
    buttons.renameKeytable.clicked = [e] { renameKeytable_Click(*e); };
    buttons.removeKeytable.clicked = [e] { removeKeytable_Click(*e); };
    buttons.addKey.clicked = [e] { addKey_Click(*e); };
    buttons.renameKey.clicked = [e] { renameKey_Click(*e); };
    buttons.removeKey.clicked = [e] { removeKey_Click(*e); };
    buttons.clearText.clicked = [e] { e->clearText_Click(); };
    buttons.applyText.clicked = [e] { e->applyText_Click(); };

    buttons.gxtFilenameEnter.clicked = buttons.Loadgxt.clicked;
    buttons.ctrlS.clicked = buttons.Savegxt.clicked;
    buttons.ctrlF.clicked = [e] { e->findKey_Click(); };
    buttons.f3.clicked = [e] { e->findNext_Click(); };
    buttons.keytablesF2.clicked = Keytables.doubleClicked;
    buttons.keysF2.clicked = Keys.doubleClicked;
}

} // namespace tavrendel
