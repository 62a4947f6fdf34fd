/*
 * Load reads the file named in the File box and parses it into a new archive store, then refills
 * the key table list. Save checks the archive's laid-out length and writes the store out through
 * replaceFile. Either one shows an error message and stops when the name is empty or a step fails.
 */
#include "window/Editor.h"

#include "gxt/Gxt.h"

void Editor::Loadgxt_Click()
{
    const std::string fileName = gxtFilename.text();
    if (fileName.empty()) {
        showError("No file name");
        return;
    }
    std::string bytes, error;
    if (!gxt::readFile(fileName, bytes, error)) {
        showError("Cannot open " + fileName + ": " + error);
        return;
    }
    gxt::ReadResult read = gxt::readArchive(bytes);
    if (!read.archive) {
        showError("Not a valid GXT archive: " + read.error);
        return;
    }
    // Only a fully read archive replaces the store, so a failed Load keeps the archive already
    // open.
    store_ = std::move(read.archive);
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
        showError("Cannot save " + fileName + ": the archive would be larger than "
                  + std::to_string(gxt::maxFileLength) + " bytes, more than its offsets can address");
        return;
    }
    std::string error;
    // The archive is written as it is laid out, without a copy of the whole
    // file in memory.
    const auto write = [this](const gxt::ByteSink& sink) { return gxt::writeArchive(*store_, sink); };
    if (!gxt::replaceFile(fileName, write, error))
        showError("Cannot save " + fileName + ": " + error);
}
