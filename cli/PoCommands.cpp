#include "cli/PoCommands.h"

#include "archive/CodePage.h"
#include "cli/ExportFormat.h"
#include "cli/PoFile.h"
#include "cli/PoText.h"
#include "gxt/Gxt.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <unordered_map>

#ifndef TAVRENDEL_VERSION
#define TAVRENDEL_VERSION "unknown"
#endif

namespace pocommands {
namespace {

using namespace cli;

// The name with "~N" for its N-th occurrence among names counted together.
std::string occurrence(std::map<std::string, int>& seen, const std::string& name)
{
    const int count = ++seen[name];
    return count == 1 ? name : name + "~" + std::to_string(count);
}

// The date in the header, as gettext writes it. SOURCE_DATE_EPOCH, when
// set, fixes it, so that a build can make the same template again.
std::string headerDate()
{
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long seconds = std::strtoll(epoch, &end, 10);
        if (end != epoch && *end == '\0')
            now = std::time_t(seconds);
    }
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M+0000", &utc);
    return buffer;
}

// The project's name in the header: the source file's name without its
// folder and extension, as UTF-8 and on one line whatever bytes the name has.
std::string projectName(const std::string& sourceFile)
{
    std::u32string name = codepage::decodeUtf8(std::filesystem::path(sourceFile).stem().string());
    std::replace_if(
        name.begin(), name.end(), [](char32_t ch) { return ch < 0x20 || ch == 0x7F; }, U'?');
    return codepage::encodeUtf8(name);
}

// The header: the fields that gettext's tools fill in left empty, not at the
// defaults of gettext's own templates, which msgfmt --check warns about.
std::string makeHeader(const std::string& sourceFile)
{
    const std::string date = headerDate();
    return "Project-Id-Version: " + projectName(sourceFile) + "\n" + "POT-Creation-Date: " + date + "\n"
           + "PO-Revision-Date: " + date + "\n"
           + "Last-Translator: \n"
             "Language-Team: \n"
             "Language: \n"
             "MIME-Version: 1.0\n"
             "Content-Type: text/plain; charset=UTF-8\n"
             "Content-Transfer-Encoding: 8bit\n"
             "X-Generator: tavrendel-cli " TAVRENDEL_VERSION "\n";
}

std::string counted(std::size_t count, std::string_view what)
{
    return std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s");
}

int gxt2po(const Arguments& arguments, std::ostream& out, std::ostream& err)
{
    const bool fromTranslation = arguments.has("-t");
    const auto& operands = arguments.operands;
    const std::string& sourceFile = operands[0];
    const std::string& outFile = operands.back();

    int status = success;
    const auto source = loadArchive(sourceFile, err, status);
    if (!source)
        return status;
    std::unique_ptr<ArchiveStore> translated;
    // The texts of the translation by msgctxt; the translation is not
    // changed while they are used.
    std::unordered_map<std::string, std::string_view> translations;
    if (fromTranslation) {
        translated = loadArchive(operands[1], err, status);
        if (!translated)
            return status;
        for (const KeyContext& place : keyContexts(*translated))
            translations.emplace(place.context, translated->keyText(place.table, place.key));
    }

    pofile::Catalog catalog;
    catalog.hasHeader = true;
    catalog.header = makeHeader(sourceFile);
    catalog.headerFuzzy = !fromTranslation;
    const std::vector<KeyContext> places = keyContexts(*source);
    catalog.entries.reserve(places.size());
    for (const KeyContext& place : places) {
        const std::string_view text = source->keyText(place.table, place.key);
        std::optional<std::string_view> translation;
        if (const auto found = translations.find(place.context); found != translations.end()) {
            translation = found->second;
            translations.erase(found);
        }
        if (text.empty())
            continue;
        pofile::Entry entry;
        entry.hasContext = true;
        entry.context = place.context;
        entry.location = place.context;
        const std::string tableName =
            place.table == 1 ? std::string("MAIN") : exportformat::nameNotation(source->tableName(place.table));
        entry.comment = "Key table " + tableName + ", key "
                        + exportformat::nameNotation(source->keyName(place.table, place.key)) + ", "
                        + counted(text.size(), "character");
        entry.msgid = potext::fromBytes(text);
        if (translation && *translation != text)
            entry.msgstr = potext::fromBytes(*translation);
        catalog.entries.push_back(std::move(entry));
    }

    // What is left of the translation are the keys that SOURCE does not have;
    // they are listed in the translation's order.
    if (fromTranslation) {
        for (const KeyContext& place : keyContexts(*translated)) {
            if (translations.count(place.context))
                err << operands[1] << ": warning: key " << place.context << " is not in " << sourceFile << "\n";
        }
    }

    const auto bytes = pofile::writeCatalog(catalog);
    if (!bytes) {
        err << "Cannot save " << outFile << ": " << bytes.error() << "\n";
        return badUsage;
    }
    return writeCommandOutput(outFile, *bytes, out, err, textReplaces(arguments));
}

struct Counts {
    std::size_t translated = 0, fuzzy = 0, untranslated = 0, warnings = 0;
};

// Where an entry is in the PO: FILE:LINE.
std::string at(const std::string& file, const pofile::Entry& entry)
{
    return entry.line > 0 ? file + ":" + std::to_string(entry.line) : file;
}

int po2gxt(const Arguments& arguments, std::ostream& out, std::ostream& err)
{
    const auto& operands = arguments.operands;
    const std::string& sourceFile = operands[0];
    const std::string poFile = shownName(operands[1]);
    const std::string& outFile = operands[2];
    const bool useFuzzy = arguments.has("--fuzzy");

    int status = success;
    std::string poBytes;
    const auto archive = loadArchive(sourceFile, err, status);
    if (!archive)
        return status;
    if (!readInput(operands[1], poBytes, err))
        return badUsage;
    std::vector<std::string> warnings;
    auto catalog = pofile::readCatalog(poFile, poBytes, warnings);
    for (const std::string& warning : warnings)
        err << warning << "\n";
    if (!catalog) {
        const std::string& message = catalog.error();
        err << message << "\n";
        const auto lines = std::size_t(std::count(message.begin(), message.end(), '\n')) + 1;
        err << poFile << ": " << counted(lines, "problem") << "; nothing written\n";
        return problems;
    }

    enum class Use { source, translated, fuzzy };
    struct Place {
        int table;
        int key;
        const pofile::Entry* entry = nullptr;
        Use use = Use::source;
    };
    std::unordered_map<std::string, Place> places;
    std::size_t sourceTexts = 0;
    for (const KeyContext& place : keyContexts(*archive)) {
        places.emplace(place.context, Place{place.table, place.key});
        sourceTexts += archive->keyText(place.table, place.key).empty() ? 0 : 1;
    }

    Counts counts;
    counts.warnings = warnings.size();
    std::vector<std::string> errors;
    std::unordered_map<std::string, int> firstLines; // of each msgctxt
    // Applied once every entry was read.
    struct Translated {
        int table;
        int key;
        std::string text;
    };
    std::vector<Translated> texts;
    const auto warn = [&](const std::string& message) {
        err << message << "\n";
        ++counts.warnings;
    };
    for (const pofile::Entry& entry : catalog->entries) {
        if (entry.obsolete)
            continue;
        const std::string where = at(poFile, entry);
        if (!entry.hasContext) {
            warn(where + ": warning: an entry without msgctxt names no key; it is ignored");
            continue;
        }
        if (const auto [first, added] = firstLines.emplace(entry.context, entry.line); !added) {
            errors.push_back(where + ": " + entry.context + ": duplicate msgctxt, first at line "
                             + std::to_string(first->second));
            continue;
        }
        const auto found = places.find(entry.context);
        if (found == places.end()) {
            warn(where + ": warning: " + entry.context + " names no key of " + sourceFile + "; it is ignored");
            continue;
        }
        Place& place = found->second;
        place.entry = &entry;
        if (entry.plural) {
            errors.push_back(where + ": " + entry.context + ": an entry with msgid_plural, which a key cannot hold");
            continue;
        }
        if (entry.msgid != potext::fromBytes(archive->keyText(place.table, place.key))) {
            warn(where + ": warning: " + entry.context + ": the msgid is not the key's text in " + sourceFile
                 + " (a PO made from another version?); the source text is kept");
            continue;
        }
        if (entry.msgstr.empty())
            continue;
        place.use = entry.fuzzy ? Use::fuzzy : Use::translated;
        if (entry.fuzzy && !useFuzzy)
            continue;
        auto bytes = potext::toBytes(entry.msgstr);
        if (!bytes) {
            errors.push_back(where + ": " + entry.context + ": msgstr: " + bytes.error());
            continue;
        }
        // The archive ends each text with a 0 unit: a code 0 would cut the
        // translation there, without a word.
        if (bytes->find('\0') != std::string::npos) {
            errors.push_back(where + ": " + entry.context
                             + ": msgstr: a code-0 character (\u27E600\u27E7), which ends a text in the archive");
            continue;
        }
        texts.push_back({place.table, place.key, std::move(*bytes)});
    }
    if (!errors.empty()) {
        for (const std::string& error : errors)
            err << error << "\n";
        err << poFile << ": " << counted(errors.size(), "problem") << "; nothing written\n";
        return problems;
    }

    for (const Translated& translated : texts)
        archive->setKeyText(translated.table, translated.key, translated.text);
    for (const auto& [context, place] : places) {
        counts.translated += place.use == Use::translated ? 1 : 0;
        counts.fuzzy += place.use == Use::fuzzy ? 1 : 0;
    }
    counts.untranslated = sourceTexts - counts.translated - counts.fuzzy;

    if (gxt::archiveLength(*archive) > gxt::maxFileLength) {
        err << "Cannot save " << outFile << ": the archive would be larger than " << gxt::maxFileLength
            << " bytes, more than its offsets can address\n";
        return problems;
    }
    const auto write = [&archive](const gxt::ByteSink& sink) { return gxt::writeArchive(*archive, sink); };
    if (const int status = writeCommandOutput(outFile, write, out, err, archiveReplaces(arguments)); status != success)
        return status;
    err << "po2gxt: " << counts.translated << " translated, " << counts.fuzzy
        << (useFuzzy ? " fuzzy (used), " : " fuzzy (not used), ") << counts.untranslated << " untranslated, "
        << counted(counts.warnings, "warning") << "\n";
    return success;
}

} // namespace

int runGxt2po(const Arguments& arguments, std::ostream& out, std::ostream& err)
{
    const bool template_ = arguments.has("-P");
    const bool fromTranslation = arguments.has("-t");
    const std::size_t wanted = fromTranslation ? 3 : 2;
    if (template_ == fromTranslation || arguments.operands.size() != wanted) {
        err << "tavrendel-cli: usage: tavrendel-cli gxt2po -P SOURCE OUT.pot [--force]\n"
               "       tavrendel-cli gxt2po -t SOURCE TRANSLATED OUT.po [--force]\n"
               "Try 'tavrendel-cli --help'.\n";
        return badUsage;
    }
    return gxt2po(arguments, out, err);
}

int runPo2gxt(const Arguments& arguments, std::ostream& out, std::ostream& err)
{
    if (!arguments.has("-t") || arguments.operands.size() != 3) {
        err << "tavrendel-cli: usage: tavrendel-cli po2gxt -t SOURCE IN.po OUT [--fuzzy]\n"
               "Try 'tavrendel-cli --help'.\n";
        return badUsage;
    }
    return po2gxt(arguments, out, err);
}

std::vector<KeyContext> keyContexts(const ArchiveStore& archive)
{
    std::vector<KeyContext> contexts;
    std::map<std::string, int> tables;
    for (int t = 1; t <= archive.tableCount(); ++t) {
        const std::string table =
            occurrence(tables, t == 1 ? std::string("MAIN") : exportformat::nameNotation(archive.tableName(t)));
        std::map<std::string, int> keys;
        for (int k = 1; k <= archive.keyCount(t); ++k)
            contexts.push_back(
                {t, k, table + "/" + occurrence(keys, exportformat::nameNotation(archive.keyName(t, k)))});
    }
    return contexts;
}

} // namespace pocommands
