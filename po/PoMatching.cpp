/*
 * Matches PO entries to archive keys by msgctxt, which must equal a key's context as
 * cli::keyContexts gives it. Every key context is first mapped to its table and key; each entry
 * that is not obsolete then meets checks in turn, and the first it fails decides a warning, an
 * error or a silent skip. An entry that passes them all adds its msgstr's bytes as a translation,
 * and the use recorded per key gives the final counts.
 */
#include "po/PoMatching.h"

#include "archive/ArchiveStore.h"
#include "archive/CodePage.h"
#include "cli/PoCommands.h"
#include "po/PoText.h"

#include <unordered_map>

namespace tavrendel {

namespace po {
namespace {

// Where an entry is in the PO: FILE:LINE.
std::string at(const std::string& file, const po::Entry& entry)
{
    return entry.line > 0 ? file + ":" + std::to_string(entry.line) : file;
}

} // namespace

Matching matchEntries(po::Catalog catalog, const ArchiveStore& archive, const Names& names, bool useFuzzy,
                      const Pages& pages)
{
    enum class Use { source, translated, fuzzy };
    struct Place {
        int table;
        int key;
        // Raised to translated or fuzzy by the key's entry; a fuzzy one counts even when it is not
        // used.
        Use use = Use::source;
    };
    std::unordered_map<std::string, Place> places;
    std::size_t sourceTexts = 0;
    for (const cli::KeyContext& place : cli::keyContexts(archive)) {
        places.emplace(place.context, Place{place.table, place.key});
        // Only keys with a non-empty text count as source texts, the base of the untranslated
        // count.
        sourceTexts += archive.keyText(place.table, place.key).empty() ? 0 : 1;
    }

    Matching matching;
    std::unordered_map<std::string, int> firstLines; // of each msgctxt
    for (po::Entry& entry : catalog.entries) {
        if (entry.obsolete)
            continue;
        const std::string where = at(names.po, entry);
        if (!entry.hasContext) {
            matching.warnings.push_back(where + ": warning: an entry without msgctxt names no key; it is ignored");
            continue;
        }
        if (const auto [first, added] = firstLines.emplace(entry.context, entry.line); !added) {
            matching.errors.push_back(where + ": " + entry.context + ": duplicate msgctxt, first at line "
                                      + std::to_string(first->second));
            continue;
        }
        const auto found = places.find(entry.context);
        if (found == places.end()) {
            matching.warnings.push_back(where + ": warning: " + entry.context + " names no key of " + names.archive
                                        + "; it is ignored");
            continue;
        }
        Place& place = found->second;
        if (entry.plural) {
            matching.errors.push_back(where + ": " + entry.context
                                      + ": an entry with msgid_plural, which a key cannot hold");
            continue;
        }
        bool sameText = false;
        {
            // The key's bytes are converted under the source page, or the run's when none is
            // given, for this block only.
            const codepage::Using page(pages.source ? pages.source : codepage::currentShared());
            sameText = entry.msgid == po::fromBytes(archive.keyText(place.table, place.key));
        }
        if (!sameText) {
            matching.warnings.push_back(where + ": warning: " + entry.context + ": the msgid is not the key's text in "
                                        + names.archive
                                        + " (a PO made from another version?); the source text is kept");
            continue;
        }
        // An empty msgstr leaves the key untranslated, with no warning.
        if (entry.msgstr.empty())
            continue;
        // Set before the fuzzy check, so an unused fuzzy entry still counts as fuzzy rather than
        // untranslated.
        place.use = entry.fuzzy ? Use::fuzzy : Use::translated;
        if (entry.fuzzy && !useFuzzy)
            continue;
        // A msgstr's problems are named at its own line.
        const std::string msgstrAt = entry.msgstrLine > 0 ? names.po + ":" + std::to_string(entry.msgstrLine) : where;
        Result<std::string> bytes = Failure{""};
        {
            const codepage::Using page(pages.translation ? pages.translation : codepage::currentShared());
            bytes = po::takeBytes(entry.msgstr);
        }
        if (!bytes) {
            matching.errors.push_back(msgstrAt + ": " + entry.context + ": msgstr: " + bytes.error());
            continue;
        }
        // The archive ends each text with a 0 unit: a code 0 would cut the
        // translation there, without a word.
        if (bytes->find('\0') != std::string::npos) {
            matching.errors.push_back(
                msgstrAt + ": " + entry.context
                + ": msgstr: a code-0 character (\u27E600\u27E7), which ends a text in the archive");
            continue;
        }
        matching.texts.push_back({place.table, place.key, std::move(*bytes)});
    }
    for (const auto& [context, place] : places) {
        matching.translated += place.use == Use::translated ? 1 : 0;
        matching.fuzzy += place.use == Use::fuzzy ? 1 : 0;
    }
    // For example, 10 keys with text, 6 translated and 2 fuzzy leave 2 untranslated.
    matching.untranslated = sourceTexts - matching.translated - matching.fuzzy;
    return matching;
}

} // namespace po

} // namespace tavrendel
