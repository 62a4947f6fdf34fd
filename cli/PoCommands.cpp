#include "cli/PoCommands.h"

#include "archive/CodePage.h"
#include "cli/ExportFormat.h"
#include "cli/PoFile.h"
#include "cli/PoMatching.h"
#include "cli/PoText.h"
#include "gxt/GxtFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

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

// The header field that names the code page of the archive's texts, so
// that po2gxt stores the msgstrs in the page they were written for.
constexpr std::string_view codePageField = "X-Tavrendel-Code-Page";

// The header: the fields that gettext's tools fill in left empty, not at the
// defaults of gettext's own templates, which msgfmt --check warns about.
std::string makeHeader(const std::string& sourceFile, const std::string& language)
{
    const std::string date = headerDate();
    return "Project-Id-Version: " + projectName(sourceFile) + "\n" + "POT-Creation-Date: " + date + "\n"
           + "PO-Revision-Date: " + date + "\n"
           + "Last-Translator: \n"
             "Language-Team: \n"
             "Language: "
           + language + "\n"
           + "MIME-Version: 1.0\n"
             "Content-Type: text/plain; charset=UTF-8\n"
             "Content-Transfer-Encoding: 8bit\n"
             "X-Generator: tavrendel-cli "
           + std::string(cli::version()) + "\n" + std::string(codePageField) + ": " + codepage::current().name() + "\n";
}

// Whether a language code can stand in the header: ll, ll_CC, ll@variant,
// the words of a locale's name.
bool isLanguageCode(const std::string& language)
{
    return !language.empty() && std::all_of(language.begin(), language.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '@' || c == '-' || c == '.';
    });
}

// The value of a header field, trimmed, or nothing when the header has none.
std::optional<std::string> headerField(const std::string& header, std::string_view field)
{
    for (std::size_t start = 0; start < header.size();) {
        std::size_t end = header.find('\n', start);
        if (end == std::string::npos)
            end = header.size();
        const std::string_view line = std::string_view(header).substr(start, end - start);
        start = end + 1;
        if (line.size() <= field.size() || line.substr(0, field.size()) != field || line[field.size()] != ':')
            continue;
        std::string_view value = line.substr(field.size() + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.remove_suffix(1);
        return std::string(value);
    }
    return std::nullopt;
}

bool samePage(const codepage::Page& a, const codepage::Page& b)
{
    for (int byte = 0; byte < 256; ++byte) {
        if (a.character(static_cast<unsigned char>(byte)) != b.character(static_cast<unsigned char>(byte)))
            return false;
    }
    return true;
}

// The page the msgstrs of a PO are stored in: the one its header names, when
// the run's page was not chosen; a PO of another page than the one chosen is
// refused, with the message to print.
Result<void> usePageOf(const pofile::Catalog& catalog, const std::string& poFile)
{
    const std::optional<std::string> named =
        catalog.hasHeader ? headerField(catalog.header, codePageField) : std::nullopt;
    if (!named || named->empty())
        return {};
    const std::string where = catalog.headerLine > 0 ? poFile + ":" + std::to_string(catalog.headerLine) : poFile;
    const codepage::Page& current = codepage::current();
    const auto sameName = [](std::string a, std::string b) {
        const auto lower = [](std::string& s) {
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        };
        lower(a);
        lower(b);
        return a == b;
    };
    if (sameName(*named, current.name()))
        return {};
    Result<std::shared_ptr<const codepage::Page>> page = codepage::Page::open(*named);
    if (codepage::isChosen()) {
        if (page && samePage(**page, current))
            return {};
        return Failure{where + ": the PO is for the code page " + *named + " (its " + std::string(codePageField)
                       + "), not for " + current.name() + ", the page given"};
    }
    if (!page)
        return Failure{where + ": " + page.error() + " (the PO's " + std::string(codePageField) + ")"};
    codepage::use(std::move(*page));
    return {};
}

Result<Status> gxt2po(const Arguments& arguments, std::ostream& out, std::ostream& err)
{
    const bool fromTranslation = arguments.has("-t");
    const auto& operands = arguments.operands;
    const std::string& sourceFile = operands[0];
    const std::string& outFile = operands.back();

    const std::optional<std::string> language = arguments.value("--language");
    if (language && !isLanguageCode(*language))
        return Failure{"tavrendel-cli: gxt2po: '" + *language
                           + "' is no language code such as de, pt_BR or sr@latin, which the Language field takes",
                       badUsage};

    const Result<gxt::LoadedFile> loaded = loadArchive(sourceFile);
    if (!loaded)
        return loaded.failure();
    const std::unique_ptr<ArchiveStore>& source = loaded->archive;
    std::unique_ptr<ArchiveStore> translated;
    // The texts of the translation by msgctxt; the translation is not
    // changed while they are used.
    std::unordered_map<std::string, std::string_view> translations;
    if (fromTranslation) {
        Result<gxt::LoadedFile> loadedTranslation = loadArchive(operands[1]);
        if (!loadedTranslation)
            return loadedTranslation.failure();
        translated = std::move(loadedTranslation->archive);
        for (const KeyContext& place : keyContexts(*translated))
            translations.emplace(place.context, translated->keyText(place.table, place.key));
    }

    pofile::Catalog catalog;
    catalog.hasHeader = true;
    catalog.header = makeHeader(sourceFile, language.value_or(""));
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
    if (!bytes)
        return Failure{"Cannot save " + outFile + ": " + bytes.error(), badUsage};
    return statusOf(writeOutput(outFile, *bytes, out, textReplaces(arguments)));
}

// The failure of a command that refuses a PO: its problems, one a line,
// and their count.
Failure nothingWritten(const std::string& poFile, const std::string& problemLines, std::size_t count)
{
    return Failure{problemLines + "\n" + poFile + ": " + counted(count, "problem") + "; nothing written", problems};
}

Result<Status> po2gxt(const Arguments& arguments, std::ostream& out, std::ostream& err)
{
    const auto& operands = arguments.operands;
    const std::string& sourceFile = operands[0];
    const std::string poFile = shownName(operands[1]);
    const std::string& outFile = operands[2];
    const bool useFuzzy = arguments.has("--fuzzy");

    const Result<gxt::LoadedFile> loaded = loadArchive(sourceFile);
    if (!loaded)
        return loaded.failure();
    ArchiveStore& archive = *loaded->archive;
    std::vector<std::string> warnings;
    auto catalog = pofile::readCatalogInput(operands[1], warnings);
    for (const std::string& warning : warnings)
        err << warning << "\n";
    if (!catalog && catalog.failure().status == badUsage)
        return catalog.failure(); // the PO could not be read
    if (!catalog) {
        const std::string& message = catalog.error();
        const auto lines = std::size_t(std::count(message.begin(), message.end(), '\n')) + 1;
        return nothingWritten(poFile, message, lines);
    }

    if (const Result<void> page = usePageOf(*catalog, poFile); !page)
        return Failure{page.error(), badUsage};

    // The catalog's msgstrs go as they are matched, and each translation
    // once it is in the archive, so that the largest of them is held no
    // more than twice beside the PO's other texts.
    pomatching::Matching matching =
        pomatching::matchEntries(std::move(*catalog), archive, {poFile, sourceFile}, useFuzzy);
    for (const std::string& warning : matching.warnings)
        err << warning << "\n";
    if (!matching.errors.empty()) {
        std::string message;
        for (const std::string& error : matching.errors)
            message += (message.empty() ? "" : "\n") + error;
        return nothingWritten(poFile, message, matching.errors.size());
    }
    const std::size_t warningCount = warnings.size() + matching.warnings.size();
    const auto printCounts = [&] {
        err << "po2gxt: " << matching.translated << " translated, " << matching.fuzzy
            << (useFuzzy ? " fuzzy (used), " : " fuzzy (not used), ") << matching.untranslated << " untranslated, "
            << counted(warningCount, "warning") << "\n";
    };
    // With --strict a warning stops the build as a problem does.
    if (arguments.has("--strict") && warningCount > 0) {
        printCounts();
        return Failure{poFile + ": " + counted(warningCount, "warning") + " with --strict; nothing written", problems};
    }
    for (pomatching::Matching::Text& text : matching.texts) {
        archive.setKeyText(text.table, text.key, text.bytes);
        std::string().swap(text.bytes);
    }

    if (const Result<void> fits = gxt::fitsInFile(archive); !fits)
        return Failure{"Cannot save " + outFile + ": " + fits.error(), problems};
    const auto write = [&archive](const gxt::ByteSink& sink) { return gxt::writeArchive(archive, sink); };
    if (const Result<void> written = writeOutput(outFile, write, out, archiveReplaces(arguments)); !written)
        return written.failure();
    printCounts();
    return success;
}

} // namespace

bool gxt2poFits(const Arguments& arguments)
{
    // One mode; a Language only for a translation, which a template leaves
    // to the translator's tools.
    const bool fromTranslation = arguments.has("-t");
    return arguments.has("-P") != fromTranslation && arguments.operands.size() == (fromTranslation ? 3u : 2u)
           && (fromTranslation || !arguments.has("--language"));
}

bool po2gxtFits(const Arguments& arguments)
{
    return arguments.has("-t");
}

Result<Status> runGxt2po(const Arguments& arguments, std::ostream& out, std::ostream& err)
{
    return gxt2po(arguments, out, err);
}

Result<Status> runPo2gxt(const Arguments& arguments, std::ostream& out, std::ostream& err)
{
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
