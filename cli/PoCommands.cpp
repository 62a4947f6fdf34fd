#include "cli/PoCommands.h"

#include "archive/CodePage.h"
#include "files/Memory.h"
#include "gxt/GxtFormat.h"
#include "po/PoFile.h"
#include "po/PoMatching.h"
#include "po/PoText.h"
#include "textform/ExportFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace tavrendel {

namespace cli {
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

// A file's name as a header field shows it: UTF-8 and on one line whatever
// bytes the name has.
std::string fieldName(const std::string& name)
{
    std::u32string characters = codepage::decodeUtf8(name);
    std::replace_if(
        characters.begin(), characters.end(), [](char32_t ch) { return ch < 0x20 || ch == 0x7F; }, U'?');
    return codepage::encodeUtf8(characters);
}

// The project's name in the header: the source file's name without its
// folder and extension.
std::string projectName(const std::string& sourceFile)
{
    return fieldName(std::filesystem::path(sourceFile).stem().string());
}

// The header fields that name the code pages: the translation's (that of
// the msgstrs) and the source's (that of the msgids). A template names the
// source's only, so that it is the same whatever language it is for and a
// PO that msginit makes of it is bound to no page of a translation.
constexpr std::string_view codePageField = "X-Tavrendel-Code-Page";
constexpr std::string_view sourcePageField = "X-Tavrendel-Source-Code-Page";

// The header: the fields that gettext's tools fill in left empty, not at the
// defaults of gettext's own templates, which msgfmt --check warns about; and
// the fields of the pages, each a line.
std::string makeHeader(const std::string& sourceFile, const std::string& language, const std::string& pageFields)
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
           + std::string(cli::version()) + "\n" + pageFields;
}

// Whether a language code is one that gettext takes for the Language field:
// ll or lll in lower case, then _CC (two capitals or three digits), then
// @variant; not a language's name, nor a locale with its charset.
bool isLanguageCode(const std::string& language)
{
    std::string_view rest = language;
    const auto take = [&rest](auto accepts, std::size_t least, std::size_t most) {
        std::size_t n = 0;
        while (n < rest.size() && n < most && accepts(static_cast<unsigned char>(rest[n])))
            ++n;
        if (n < least)
            return false;
        rest.remove_prefix(n);
        return true;
    };
    const auto lower = [](unsigned char c) { return c >= 'a' && c <= 'z'; };
    const auto upper = [](unsigned char c) { return c >= 'A' && c <= 'Z'; };
    const auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    const auto variant = [&](unsigned char c) { return lower(c) || digit(c); };
    if (!take(lower, 2, 3))
        return false;
    if (rest.starts_with('_')) {
        rest.remove_prefix(1);
        if (!(rest.size() >= 2 && upper(static_cast<unsigned char>(rest[0])) ? take(upper, 2, 2) : take(digit, 3, 3)))
            return false;
    }
    if (rest.starts_with('@')) {
        rest.remove_prefix(1);
        if (!take(variant, 1, 32))
            return false;
    }
    return rest.empty();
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

// The options and variables that give each side its own page; without them,
// both are the page of the run (--code-page, TAVRENDEL_CODE_PAGE).
struct Side {
    std::string_view field;
    std::string_view option;
    const char* variable;
};
constexpr Side sourceSide{sourcePageField, "--source-code-page", "TAVRENDEL_SOURCE_CODE_PAGE"};
constexpr Side translationSide{codePageField, "--translation-code-page", "TAVRENDEL_TRANSLATION_CODE_PAGE"};

// How a PO names a page: by iconv's name, or a mapping file by its file name
// for people and the digest of its entries for the tool, which never opens a
// file because a PO names it.
std::string pageLabel(const codepage::Page& page)
{
    if (!page.isMappingFile())
        return page.name();
    return fieldName(std::filesystem::path(page.name()).filename().string()) + " (digest " + page.digest() + ")";
}

// The digest of a label of a mapping file ("font.txt (digest 0123...)"), or
// nothing for a name of iconv.
std::optional<std::string> labelDigest(std::string_view label)
{
    constexpr std::string_view mark = " (digest ";
    const auto at = label.rfind(mark);
    if (at == std::string_view::npos || !label.ends_with(')') || label.size() - at - mark.size() != 17)
        return std::nullopt;
    return std::string(label.substr(at + mark.size(), 16));
}

// A page given for a side, and what gave it, for messages.
struct GivenPage {
    std::shared_ptr<const codepage::Page> page;
    std::string by;
};

// The page that the side's own option or variable gives, if any.
Result<std::optional<GivenPage>> ownPage(const Arguments& arguments, const Side& side)
{
    std::optional<std::string> name = arguments.value(side.option);
    std::string by(side.option);
    if (!name) {
        const char* variable = std::getenv(side.variable);
        if (!variable || !*variable)
            return std::optional<GivenPage>();
        name = variable;
        by = side.variable;
    }
    Result<std::shared_ptr<const codepage::Page>> page = codepage::Page::open(*name);
    if (!page)
        return Failure{page.error() + " (from " + by + ")", badUsage};
    return std::optional<GivenPage>(GivenPage{std::move(*page), by});
}

// The page of the side: its own, or else the page of the run.
Result<GivenPage> pageOfSide(const Arguments& arguments, const Side& side)
{
    Result<std::optional<GivenPage>> own = ownPage(arguments, side);
    if (!own)
        return own.failure();
    if (*own)
        return std::move(**own);
    return GivenPage{codepage::currentShared(), "--code-page"};
}

bool sameName(std::string a, std::string b)
{
    const auto lower = [](std::string& s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    };
    lower(a);
    lower(b);
    return a == b;
}

// Whether a page is the one a PO's label names: by the name, or by the
// entries of the page iconv has by that name, or a mapping file by its digest.
bool isLabelled(const codepage::Page& page, const std::string& label)
{
    if (const auto digest = labelDigest(label))
        return *digest == page.digest();
    if (sameName(label, page.name()))
        return true;
    const Result<std::shared_ptr<const codepage::Page>> named = codepage::Page::fromIconv(label);
    return named && (*named)->sameEntries(page);
}

// The page of a PO's field, when none is given: one that iconv knows by
// the name; a mapping file must be named on the command line.
Result<std::shared_ptr<const codepage::Page>> pageOfLabel(const std::string& label, const Side& side,
                                                          const std::string& where)
{
    if (labelDigest(label) || label.find('/') != std::string::npos)
        return Failure{where + ": the PO's " + std::string(side.field) + " is the mapping file " + label
                       + ", which is read only when it is named: give it with " + std::string(side.option) + " FILE"};
    Result<std::shared_ptr<const codepage::Page>> page = codepage::Page::fromIconv(label);
    if (!page)
        return Failure{where + ": " + page.error() + " (the PO's " + std::string(side.field) + ")"};
    return page;
}

// The two pages of a po2gxt run.
struct PoPages {
    std::shared_ptr<const codepage::Page> source, translation;
    // Whether the translation's page is the source's for want of any other.
    bool translationTaken = false;
};

// Chooses the pages of po2gxt. The translation's: its option or variable,
// else --code-page or TAVRENDEL_CODE_PAGE, else the PO's
// X-Tavrendel-Code-Page, else the page its source is in. The source's: its
// option or variable, else the PO's X-Tavrendel-Source-Code-Page, else the
// page of the run (or, in a PO that names only X-Tavrendel-Code-Page, that
// page, as earlier POs named one page for both). A page given that is not
// the one the PO names is refused, with what to run instead.
Result<PoPages> choosePoPages(const Arguments& arguments, const po::Catalog& catalog, const std::string& poFile)
{
    const std::string where = catalog.headerLine > 0 ? poFile + ":" + std::to_string(catalog.headerLine) : poFile;
    std::optional<std::string> named[2];
    const Side* sides[2] = {&sourceSide, &translationSide};
    for (int i = 0; i < 2; ++i) {
        if (!catalog.hasHeader)
            continue;
        named[i] = headerField(catalog.header, sides[i]->field);
        if (named[i] && named[i]->empty())
            return Failure{where + ": the PO's " + std::string(sides[i]->field) + " is empty; give the page with "
                               + std::string(sides[i]->option) + " PAGE and take the field out of the header",
                           badUsage};
    }
    std::optional<GivenPage> given[2];
    for (int i = 0; i < 2; ++i) {
        Result<std::optional<GivenPage>> own = ownPage(arguments, *sides[i]);
        if (!own)
            return own.failure();
        given[i] = std::move(*own);
    }
    if (!given[1] && codepage::isChosen())
        given[1] = GivenPage{codepage::currentShared(), "--code-page or TAVRENDEL_CODE_PAGE"};
    for (int i = 0; i < 2; ++i) {
        if (!given[i] || !named[i] || isLabelled(*given[i]->page, *named[i]))
            continue;
        const std::string option(sides[i]->option);
        return Failure{where + ": the PO is for the code page " + *named[i] + " (its " + std::string(sides[i]->field)
                           + "), not for " + pageLabel(*given[i]->page) + ", the page given (" + given[i]->by
                           + "); run again with "
                           + (labelDigest(*named[i]) ? option + " FILE, the mapping file of that digest,"
                                                     : option + " " + *named[i] + ",")
                           + " or make the PO again in that page",
                       badUsage};
    }
    PoPages pages;
    if (given[0])
        pages.source = given[0]->page;
    else if (named[0] || (!codepage::isChosen() && named[1])) {
        Result<std::shared_ptr<const codepage::Page>> page =
            named[0] ? pageOfLabel(*named[0], sourceSide, where) : pageOfLabel(*named[1], translationSide, where);
        if (!page)
            return Failure{page.error(), badUsage};
        pages.source = std::move(*page);
    } else
        pages.source = codepage::currentShared();
    if (given[1])
        pages.translation = given[1]->page;
    else if (named[1]) {
        Result<std::shared_ptr<const codepage::Page>> page = pageOfLabel(*named[1], translationSide, where);
        if (!page)
            return Failure{page.error(), badUsage};
        pages.translation = std::move(*page);
    } else {
        pages.translation = pages.source;
        pages.translationTaken = true;
    }
    return pages;
}

// The texts of an archive by msgctxt; the archive is not changed while
// they are used.
std::unordered_map<std::string, std::string_view> textsByContext(const ArchiveStore& archive)
{
    std::unordered_map<std::string, std::string_view> texts;
    for (const KeyContext& place : keyContexts(archive))
        texts.emplace(place.context, archive.keyText(place.table, place.key));
    return texts;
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
    const Result<GivenPage> sourcePage = pageOfSide(arguments, sourceSide);
    if (!sourcePage)
        return sourcePage.failure();
    std::string pageFields = std::string(sourcePageField) + ": " + pageLabel(*sourcePage->page) + "\n";
    std::shared_ptr<const codepage::Page> translationPage;
    if (fromTranslation) {
        const Result<GivenPage> given = pageOfSide(arguments, translationSide);
        if (!given)
            return given.failure();
        translationPage = given->page;
        pageFields += std::string(codePageField) + ": " + pageLabel(*translationPage) + "\n";
    }

    const Result<gxt::LoadedFile> loaded = loadArchive(sourceFile);
    if (!loaded)
        return loaded.failure();
    const std::unique_ptr<ArchiveStore>& source = loaded->archive;
    std::unique_ptr<ArchiveStore> translated, previous;
    std::unordered_map<std::string, std::string_view> translations, previousTexts;
    if (fromTranslation) {
        Result<gxt::LoadedFile> loadedTranslation = loadArchive(operands[1]);
        if (!loadedTranslation)
            return loadedTranslation.failure();
        translated = std::move(loadedTranslation->archive);
        translations = textsByContext(*translated);
    }
    const std::optional<std::string> previousFile = arguments.value("--previous-source");
    if (previousFile) {
        Result<gxt::LoadedFile> loadedPrevious = loadArchive(*previousFile);
        if (!loadedPrevious)
            return loadedPrevious.failure();
        previous = std::move(loadedPrevious->archive);
        previousTexts = textsByContext(*previous);
    }

    po::Catalog catalog;
    catalog.hasHeader = true;
    catalog.header = makeHeader(sourceFile, language.value_or(""), pageFields);
    catalog.headerFuzzy = !fromTranslation;
    const std::vector<KeyContext> places = keyContexts(*source);
    // The PO is made whole in memory, each key's text at least three times
    // (its entry's msgid, gettext's copy, the bytes written), keys that
    // share a text in the archive each with all of it: that is held against
    // the memory left before any of it is made.
    std::uint64_t textBytes = 0;
    for (const KeyContext& place : places)
        textBytes += source->keyText(place.table, place.key).size();
    try {
        tavrendel::MemoryBudget().take(3 * textBytes);
    } catch (const tavrendel::MemoryShortage& shortage) {
        return Failure{"Cannot save " + outFile + ": " + shortage.what(), badUsage};
    }
    catalog.entries.reserve(places.size());
    std::size_t onlyInSource = 0, changed = 0;
    for (const KeyContext& place : places) {
        const std::string_view text = source->keyText(place.table, place.key);
        std::optional<std::string_view> translation;
        if (const auto found = translations.find(place.context); found != translations.end()) {
            translation = found->second;
            translations.erase(found);
        } else if (fromTranslation) {
            ++onlyInSource;
        }
        if (text.empty())
            continue;
        po::Entry entry;
        entry.hasContext = true;
        entry.context = place.context;
        entry.location = place.context;
        const std::string tableName =
            place.table == 1 ? std::string("MAIN") : textform::nameNotation(source->tableName(place.table));
        entry.comment = "Key table " + tableName + ", key "
                        + textform::nameNotation(source->keyName(place.table, place.key)) + ", "
                        + counted(text.size(), "character");
        {
            const codepage::Using page(sourcePage->page);
            entry.msgid = po::fromBytes(text);
        }
        if (translation && *translation != text) {
            const codepage::Using page(translationPage);
            entry.msgstr = po::fromBytes(*translation);
        }
        // A translation of another source text than this one is the
        // translator's to check: fuzzy, with the text it was made from.
        if (previous && !entry.msgstr.empty()) {
            const auto was = previousTexts.find(place.context);
            if (was == previousTexts.end() || was->second != text) {
                entry.fuzzy = true;
                ++changed;
                if (was != previousTexts.end() && !was->second.empty()) {
                    const codepage::Using page(sourcePage->page);
                    entry.hasPreviousMsgid = true;
                    entry.previousMsgid = po::fromBytes(was->second);
                }
            }
        }
        catalog.entries.push_back(std::move(entry));
    }

    // What is left of the translation are the keys that SOURCE does not have;
    // they are listed in the translation's order.
    if (fromTranslation) {
        std::size_t onlyInTranslation = 0;
        for (const KeyContext& place : keyContexts(*translated)) {
            if (translations.count(place.context)) {
                err << operands[1] << ": warning: key " << place.context << " is not in " << sourceFile << "\n";
                ++onlyInTranslation;
            }
        }
        if ((onlyInSource > 0 || onlyInTranslation > 0) && !previous)
            err << operands[1] << ": warning: " << sourceFile << " and " << operands[1]
                << " do not hold the same keys (" << onlyInSource << " only in the source, " << onlyInTranslation
                << " only in the translation): the translation was made from another version of the source; "
                   "give that version as --previous-source OLD.gxt, so that a key whose source text changed is "
                   "marked fuzzy\n";
        if (previous && changed > 0)
            err << "gxt2po: " << counted(changed, "translation") << " of a changed source text marked fuzzy\n";
    }

    const auto bytes = po::writeCatalog(catalog);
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
    auto catalog = po::readCatalogInput(operands[1], warnings);
    for (const std::string& warning : warnings)
        err << warning << "\n";
    if (!catalog && catalog.failure().status == badUsage)
        return catalog.failure(); // the PO could not be read
    if (!catalog) {
        const std::string& message = catalog.error();
        const auto lines = std::size_t(std::count(message.begin(), message.end(), '\n')) + 1;
        return nothingWritten(poFile, message, lines);
    }

    const Result<PoPages> pages = choosePoPages(arguments, *catalog, poFile);
    if (!pages)
        return pages.failure();

    // The catalog's msgstrs go as they are matched, and each translation
    // once it is in the archive, so that the largest of them is held no
    // more than twice beside the PO's other texts.
    po::Matching matching = po::matchEntries(std::move(*catalog), archive, {poFile, sourceFile}, useFuzzy,
                                             {pages->source, pages->translation});
    for (const std::string& warning : matching.warnings)
        err << warning << "\n";
    if (!matching.errors.empty()) {
        std::string message;
        bool outsidePage = false;
        for (const std::string& error : matching.errors) {
            message += (message.empty() ? "" : "\n") + error;
            outsidePage = outsidePage || error.find(" in the code page ") != std::string::npos;
        }
        // The translator who did not know that the translation's page is to
        // be given learns it here.
        if (outsidePage && pages->translationTaken)
            message += "\n" + poFile + ": the msgstrs are stored in the source's page, " + pages->translation->name()
                       + ", as no page of the translation is given; give it with --translation-code-page PAGE";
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
    for (po::Matching::Text& text : matching.texts) {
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

std::optional<std::string> gxt2poMisfit(const Arguments& arguments)
{
    // One mode; a Language, a translation's page and a previous source only
    // for a translation, which a template leaves to the translator's tools.
    const bool fromTranslation = arguments.has("-t");
    if (arguments.has("-P") == fromTranslation)
        return fromTranslation ? "-P and -t cannot be given together" : "-P or -t is needed";
    for (const char* option : {"--language", "--translation-code-page", "--previous-source"})
        if (!fromTranslation && arguments.has(option))
            return std::string(option) + " goes with -t only";
    const std::size_t operands = fromTranslation ? 3 : 2;
    if (arguments.operands.size() > operands)
        return "extra operand '" + arguments.operands[operands] + "'";
    if (arguments.operands.size() < operands)
        return std::string(fromTranslation ? "-t" : "-P") + " needs " + std::to_string(operands) + " operands";
    return std::nullopt;
}

std::optional<std::string> po2gxtMisfit(const Arguments& arguments)
{
    if (!arguments.has("-t"))
        return "-t is needed";
    return std::nullopt;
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
            occurrence(tables, t == 1 ? std::string("MAIN") : textform::nameNotation(archive.tableName(t)));
        std::map<std::string, int> keys;
        for (int k = 1; k <= archive.keyCount(t); ++k)
            contexts.push_back({t, k, table + "/" + occurrence(keys, textform::nameNotation(archive.keyName(t, k)))});
    }
    return contexts;
}

} // namespace cli

} // namespace tavrendel
