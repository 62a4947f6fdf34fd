/*
 * Handles the editor's events over an ArchiveStore and the abstract controls. A list selection
 * fills the list or text box that depends on it, Apply writes the encoded text back, and
 * re-sorting goes to placement. Tables and keys are numbered from 1 in the store: each index is
 * the list's selection plus one. The constructor wires the lists' callbacks to the handlers.
 */
#include "window/Editor.h"

#include "archive/CodePage.h"
#include "archive/Placement.h"

Editor::Editor(Controls controls, std::string commandLine)
    : gxtFilename(controls.gxtFilename)
    , Keytables(controls.Keytables)
    , Keys(controls.Keys)
    , keyText(controls.keyText)
    , dialogs(controls.dialogs)
    , commandLine_(std::move(commandLine))
    , store_(std::make_unique<ArchiveStore>())
{
    // The lambdas capture this, so the controls must not call them once the Editor is gone.
    Keytables.clicked = [this] { Keytables_Click(); };
    Keytables.doubleClicked = [this] { Keytables_DblClick(); };
    Keys.clicked = [this] { Keys_Click(); };
    Keys.doubleClicked = [this] { Keys_DblClick(); };
}

void Editor::Form_Load()
{
    gxtFilename.setText(commandLine_);
    store_->setUpEmpty();
    fillKeytables();
    // An archive is loaded only when the command line names one.
    if (!commandLine_.empty())
        Loadgxt_Click();
}

void Editor::Keytables_Click()
{
    // No selection gives -1, which makes t 0, the exchange slot.
    const int t = Keytables.selectedIndex() + 1;
    // With no table selected t is the exchange slot, whose count is whatever
    // the last exchange of two tables left there, not keys to list.
    const int n = t == 0 ? 0 : store_->keyCounts[t];
    std::vector<std::string> names;
    names.reserve(std::size_t(std::max(n, 0)));
    for (int k = 1; k <= n; ++k)
        names.push_back(codepage::toUtf8(::cString(store_->keyRecords(t, k).name)));
    Keys.setEntries(std::move(names));
}

void Editor::Keys_Click()
{
    const int t = Keytables.selectedIndex() + 1;
    const int k = Keys.selectedIndex() + 1;
    keyText.setText(codepage::toUtf8(store_->keyRecords(t, k).text));
}

void Editor::applyText_Click()
{
    if (Keytables.selectedIndex() == -1) {
        showError("No key table selected");
        return;
    }
    if (Keys.selectedIndex() == -1) {
        showError("No key selected");
        return;
    }
    // Encoded before any write, so text that cannot be stored leaves the record unchanged.
    const auto encoded = codepage::fromUtf8(keyText.text());
    if (encoded.unstorable) {
        showError("Text has characters that cannot be stored: " + *encoded.unstorable);
        return;
    }
    const int t = Keytables.selectedIndex() + 1;
    const int k = Keys.selectedIndex() + 1;
    store_->keyRecords(t, k).text = encoded.bytes;
}

void Editor::clearText_Click()
{
    keyText.setText("");
}

void Editor::reSortKeytables(std::int32_t addedTable)
{
    placement::reSortKeytables(*store_, Keytables, addedTable);
}

void Editor::reSortKeys(std::int32_t addedKey)
{
    placement::reSortKeys(*store_, Keytables, Keys, addedKey);
}

void Editor::showError(const std::string& message)
{
    dialogs.messageBox(message, "Error");
}

void Editor::fillKeytables()
{
    std::vector<std::string> names;
    names.reserve(std::size_t(store_->keytableCount));
    // Tables run from 1 to keytableCount, so list index i shows table i + 1.
    for (int t = 1; t <= store_->keytableCount; ++t)
        names.push_back(codepage::toUtf8(::cString(store_->keytableNames[t])));
    Keytables.setEntries(std::move(names));
}
