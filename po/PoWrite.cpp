/*
 * Builds a gettext PO file from a Catalog, writes it into a file in memory and returns that file's
 * bytes. The header goes in first, as the message with an empty msgid, and the entries follow in
 * catalog order.
 */
#include "po/PoFile.h"

#include "files/Files.h"
#include "po/PoLibrary.h"

namespace tavrendel {

// Writing a PO file through gettext's writer, into a file in memory whose
// bytes the caller then writes to their place.
namespace po {

using namespace library;

Result<std::string> writeCatalog(const Catalog& catalog)
{
    Result<tavrendel::MemoryFile> memory = tavrendel::MemoryFile::create();
    if (!memory)
        return Failure{"cannot make a file in memory: " + memory.error()};

    // Every gettext call here runs under libraryLock, which the reader takes as well.
    std::lock_guard lock(libraryLock);
    const po_file_t file = po_file_create();
    po_message_iterator_t iterator = po_message_iterator(file, nullptr);
    if (catalog.hasHeader) {
        po_message_t header = po_message_create();
        po_message_set_msgid(header, "");
        po_message_set_msgstr(header, catalog.header.c_str());
        // The header keeps its fuzzy flag, so writing a catalog that was read brings it back
        // unchanged.
        po_message_set_fuzzy(header, catalog.headerFuzzy);
        po_message_insert(iterator, header);
    }
    for (const Entry& entry : catalog.entries) {
        po_message_t message = po_message_create();
        if (entry.hasContext)
            po_message_set_msgctxt(message, entry.context.c_str());
        po_message_set_msgid(message, entry.msgid.c_str());
        po_message_set_msgstr(message, entry.msgstr.c_str());
        if (!entry.comment.empty())
            po_message_set_extracted_comments(message, (entry.comment + "\n").c_str());
        if (!entry.location.empty())
            po_message_add_filepos(message, entry.location.c_str(), std::size_t(-1));
        if (entry.hasPreviousMsgid) {
            if (entry.hasContext)
                po_message_set_prev_msgctxt(message, entry.context.c_str());
            po_message_set_prev_msgid(message, entry.previousMsgid.c_str());
        }
        po_message_set_fuzzy(message, entry.fuzzy);
        po_message_set_obsolete(message, entry.obsolete);
        po_message_insert(iterator, message);
    }
    po_message_iterator_free(iterator);

    Problems problems; // about the file in memory, which has no name the user knows
    const bool written = library::write(file, memory->name().c_str(), problems);
    // The file is freed before the result is checked, so it is freed on every path.
    freeFile(file);
    // Any error the library reports fails the write, even when write returned true.
    if (!written || !problems.errors.empty())
        return Failure{"gettext cannot write the PO file: " + joined(problems.errors)};
    Result<std::string> bytes = memory->readAll();
    if (!bytes)
        return Failure{"cannot read the PO file back from memory: " + bytes.error()};
    return bytes;
}

} // namespace po

} // namespace tavrendel
