#pragma once

#include "archive/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavrendel {

// PO files, read and written by GNU gettext's own library, libgettextpo, so
// that what we write is what gettext's tools write and what we accept is what
// they accept. The library is not thread-safe: every call into it here holds
// one lock. Its allocator ends the process when memory runs out; no output
// file has been touched by then, since the PO is made and read in memory.
namespace po {

struct Entry {
    bool hasContext = false;
    std::string context; // msgctxt
    std::string msgid;
    std::string msgstr;
    bool fuzzy = false;
    bool obsolete = false;
    bool plural = false; // has msgid_plural: read only
    int line = 0;        // where the entry begins in the file (read only); 0 when not known
    int msgstrLine = 0;  // where its msgstr begins (read only); 0 when not known
    bool hasPreviousMsgid = false;
    std::string previousMsgid; // the "#| msgid": the source text it was translated from (written only)
    std::string comment;       // the "#." comment, one line (written only)
    std::string location;      // the "#:" reference (written only)
};

struct Catalog {
    bool hasHeader = false;
    std::string header; // the header entry's msgstr: "Field: value\n" lines
    bool headerFuzzy = false;
    int headerLine = 0;
    std::vector<Entry> entries; // in file order, the header not among them
};

// Reads the bytes of a PO file. Every problem that gettext's reader finds is
// an error, reported as "FILE:LINE: reason" with fileName as FILE; all of
// them, one a line, make the failure's message. So do a charset other than
// UTF-8 and messages of other domains than the default one, which this
// program cannot use. gettext's warnings go to `warnings` in the same form.
Result<Catalog> readCatalog(const std::string& fileName, std::string_view bytes, std::vector<std::string>& warnings);

// Reads the PO file named `input`, or standard input for "-" ("<stdin>" in
// messages), as readCatalog reads bytes, without a copy of the file in memory
// where it is a regular file. A file longer than twice the largest archive,
// or one that the process has not the memory for, is refused unread, and
// standard input is refused as soon as it comes to as much, with the
// messages of the tool's inputs ("Cannot open FILE: ..." or "Cannot read
// standard input: ...").
Result<Catalog> readCatalogInput(const std::string& input, std::vector<std::string>& warnings);

// The bytes of a PO file that holds the catalog, as gettext writes it.
Result<std::string> writeCatalog(const Catalog& catalog);

} // namespace po

} // namespace tavrendel
