#include "editor/Editor.h"

#include "editor/HomeFolder.h"
#include "gxt/Gxt.h"

void Editor::Loadgxt_Click()
{
    const std::string fileName = gxtFilename.text();
    if (fileName.empty()) {
        showError("No file name");
        return;
    }
    // Messages name the file as it was typed.
    gxt::LoadedArchive loaded = gxt::loadArchive(expandHome(fileName));
    if (loaded.cannotRead) {
        showError("Cannot open " + fileName + ": " + loaded.error);
        return;
    }
    if (!loaded.archive) {
        showError(fileName + " is not a valid GXT archive: " + loaded.error);
        return;
    }
    store_ = std::move(loaded.archive);
    fillKeytables();
    Keytables.setSelectedIndex(0);
}

void Editor::Savegxt_Click()
{
    const std::string fileName = gxtFilename.text();
    if (fileName.empty()) {
        showError("No file name");
        return;
    }
    if (gxt::archiveLength(*store_) > gxt::maxFileLength) {
        showError("Cannot save " + fileName + ": the archive would be larger than " + std::to_string(gxt::maxFileLength)
                  + " bytes, more than its offsets can address");
        return;
    }
    const std::string expanded = expandHome(fileName);
    // The name may still hold a file that Load refused: only an archive, a
    // broken one or an empty file is replaced.
    if (const Result<void> replaceable = gxt::replaceableByArchive(expanded); !replaceable) {
        showError("Cannot save " + fileName + ": " + replaceable.error());
        return;
    }
    // The archive is written as it is laid out, without a copy of the whole
    // file in memory.
    const auto write = [this](const gxt::ByteSink& sink) { return gxt::writeArchive(*store_, sink); };
    if (const Result<void> saved = gxt::replaceFile(expanded, write); !saved) {
        showError("Cannot save " + fileName + ": " + saved.error());
        return;
    }
    // Only a save that went through gives each key the offset of its text in
    // the new file; a refused one changes nothing.
    gxt::setTextOffsets(*store_);
}
