#include "editor/Editor.h"

#include "archive/CodePage.h"
#include "archive/Placement.h"

namespace tavrendel {

Editor::Editor(Controls controls, std::string commandLine)
    : gxtFilename(controls.gxtFilename)
    , Keytables(controls.Keytables)
    , Keys(controls.Keys)
    , keyText(controls.keyText)
    , dialogs(controls.dialogs)
    , commandLine_(std::move(commandLine))
    , store_(std::make_unique<ArchiveStore>())
{
}

void Editor::Form_Load()
{
    gxtFilename.setText(commandLine_);
    store_->setUpEmpty();
    fillKeytables();
    if (!commandLine_.empty())
        Loadgxt_Click();
}

void Editor::Keytables_Click()
{
    const int t = selectedTable();
    const int n = t == 0 ? 0 : store_->keyCount(t);
    std::vector<std::string> names;
    names.reserve(std::size_t(n));
    for (int k = 1; k <= n; ++k)
        names.push_back(codepage::toUtf8(cString(store_->keyName(t, k))));
    Keys.setEntries(std::move(names));
}

void Editor::Keys_Click()
{
    // With no key selected the box is emptied.
    const int t = selectedTable();
    const int k = selectedKey();
    keyText.setText(t == 0 || k == 0 ? std::string() : codepage::toUtf8(store_->keyText(t, k)));
}

void Editor::applyText_Click()
{
    if (selectedTable() == 0) {
        showError("No key table selected");
        return;
    }
    if (selectedKey() == 0) {
        showError("No key selected");
        return;
    }
    Result<std::string> encoded = codepage::fromUtf8(keyText.text());
    if (!encoded) {
        showError("Text has characters that cannot be stored: " + encoded.error());
        return;
    }
    // The file ends each text with a 0 unit, so a code 0 inside would cut
    // the text there on the next Load; the rest would be lost unseen.
    if (encoded->find('\0') != std::string::npos) {
        showError("Text has a code-0 character (\u27E600\u27E7), which ends a text in the file");
        return;
    }
    store_->setKeyText(selectedTable(), selectedKey(), *encoded);
}

void Editor::clearText_Click()
{
    keyText.setText("");
}

namespace {

// Mirrors one step of the placement in its list: the two entries trade
// texts (they are not made again from the store) and the moved one is
// selected, which runs the list's click handler.
void mirrorStep(ListBox& list, std::int32_t from, std::int32_t to)
{
    std::string moved = list.entryText(from - 1);
    list.setEntryText(from - 1, list.entryText(to - 1));
    list.setEntryText(to - 1, moved);
    list.setSelectedIndex(to - 1);
}

} // namespace

std::int32_t Editor::reSortKeytables(std::int32_t addedTable)
{
    Keytables.hide();
    std::int32_t slot = addedTable;
    placement::reSortKeytables(*store_, addedTable, [this, &slot](std::int32_t from, std::int32_t to) {
        mirrorStep(Keytables, from, to);
        slot = to;
    });
    Keytables.show();
    return slot;
}

std::int32_t Editor::reSortKeys(std::int32_t addedKey)
{
    Keys.hide();
    // Selecting a key runs Keys_Click only, so the selected table stays the
    // same through all steps.
    const int t = selectedTable();
    std::int32_t slot = addedKey;
    placement::reSortKeys(*store_, t, addedKey, [this, &slot](std::int32_t from, std::int32_t to) {
        mirrorStep(Keys, from, to);
        slot = to;
    });
    Keys.show();
    return slot;
}

void Editor::showError(const std::string& message)
{
    dialogs.messageBox(message, "Error");
}

std::string Editor::inputBox(const std::string& prompt, const std::string& title, const std::string& defaultAnswer)
{
    return dialogs.inputBox(prompt, title, defaultAnswer);
}

void Editor::fillKeytables()
{
    std::vector<std::string> names;
    names.reserve(std::size_t(store_->tableCount()));
    for (int t = 1; t <= store_->tableCount(); ++t)
        names.push_back(codepage::toUtf8(cString(store_->tableName(t))));
    Keytables.setEntries(std::move(names));
}

} // namespace tavrendel
