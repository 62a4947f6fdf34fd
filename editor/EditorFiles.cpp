#include "editor/Editor.h"

#include "editor/HomeFolder.h"
#include "files/Files.h"
#include "gxt/GxtFiles.h"
#include "gxt/GxtFormat.h"

namespace tavrendel {

void Editor::Loadgxt_Click()
{
    const std::string fileName = gxtFilename.text();
    if (fileName.empty()) {
        showError("No file name");
        return;
    }
    // Messages name the file as it was typed.
    gxt::LoadedFile loaded = gxt::loadFile(expandHome(fileName));
    if (!loaded.archive) {
        showError(loaded.refusalMessage(fileName));
        return;
    }
    knownArchive_ = loaded.stamp;
    takeArchive(std::move(loaded.archive));
}

void Editor::takeArchive(std::unique_ptr<ArchiveStore> archive)
{
    store_ = std::move(archive);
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
    if (const Result<void> fits = gxt::fitsInFile(*store_); !fits) {
        showError("Cannot save " + fileName + ": " + fits.error());
        return;
    }
    const std::string expanded = expandHome(fileName);
    // The name may still hold a file that Load refused: only an archive that
    // Load accepts, or an empty file, is replaced. Saving back the file just
    // loaded or saved, the common case, needs no second look at it.
    if (!holdsKnownArchive(expanded)) {
        if (const Result<void> replaceable = gxt::replaceableByArchive(expanded); !replaceable) {
            showError("Cannot save " + fileName + ": " + replaceable.error());
            return;
        }
    }
    // The archive is written as it is laid out, without a copy of the whole
    // file in memory.
    const auto write = [this](const gxt::ByteSink& sink) { return gxt::writeArchive(*store_, sink); };
    tavrendel::FileStamp written;
    if (const Result<void> saved = tavrendel::replaceFile(expanded, write, &written); !saved) {
        showError("Cannot save " + fileName + ": " + saved.error());
        return;
    }
    knownArchive_ = written;
    // Only a save that went through gives each key the offset of its text in
    // the new file; a refused one changes nothing.
    gxt::setTextOffsets(*store_);
}

bool Editor::holdsKnownArchive(const std::string& fileName) const
{
    return knownArchive_ && tavrendel::stampOf(fileName) == knownArchive_;
}

} // namespace tavrendel
