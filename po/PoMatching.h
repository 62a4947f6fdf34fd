#pragma once

#include "po/PoFile.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tavrendel {

class ArchiveStore;
namespace codepage {
class Page;
}

// How po2gxt matches the entries of a PO to the keys of its source archive,
// apart from the files: each entry with a msgctxt that names a key, the
// key's text as msgid and a msgstr (not fuzzy, unless fuzzy ones are used)
// gives that key its translation.
namespace po {

struct Names {
    std::string po;      // the PO as messages name it
    std::string archive; // the source archive as messages name it
};

struct Matching {
    struct Text {
        int table;
        int key;
        std::string bytes;
    };
    std::vector<Text> texts; // the translations, in the PO's order
    std::size_t translated = 0, fuzzy = 0, untranslated = 0;
    // "PO:LINE: warning: ..." for entries that are ignored or keep the
    // source text, in the PO's order.
    std::vector<std::string> warnings;
    // "PO:LINE: CONTEXT: ..." for entries that the archive cannot take; any
    // of them means that nothing is written.
    std::vector<std::string> errors;
};

// The page of the msgids (the source archive's) and of the msgstrs (the
// translation's); the page of the run for either that is null.
struct Pages {
    std::shared_ptr<const codepage::Page> source;
    std::shared_ptr<const codepage::Page> translation;
};

// Matches the catalog's entries to the archive's keys. Counts the keys with
// a source text: translated, fuzzy (whether used or not) and the rest. Each
// msgstr is let go once it is made a translation, so that a long one is not
// held twice.
Matching matchEntries(po::Catalog catalog, const ArchiveStore& archive, const Names& names, bool useFuzzy,
                      const Pages& pages = {});

} // namespace po

} // namespace tavrendel
