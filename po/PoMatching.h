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

// How the entries of a PO stand for the keys of an archive, apart from the
// files. Each key whose source text is not empty has one entry, in archive
// order, and its msgctxt is TABLE/KEY, each name as the text form writes it
// (plain, or # and 16 hex digits). When an archive has two tables, or a
// table two keys, of the same name, the second gets "~2" after its name, the
// third "~3", and so on, counted in archive order: MAIN/HI, MAIN/HI~2. A name
// never holds "~", so these contexts are distinct and the same archive
// always gives the same.
//
// po2gxt matches them back: each entry with a msgctxt that names a key, the
// key's text as msgid and a msgstr (not fuzzy, unless fuzzy ones are used)
// gives that key its translation.
namespace po {

struct KeyContext {
    int table;
    int key;
    std::string context;
};

// The contexts of all keys of an archive, in archive order.
std::vector<KeyContext> keyContexts(const ArchiveStore& archive);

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
