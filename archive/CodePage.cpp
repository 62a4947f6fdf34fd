#include "archive/CodePage.h"

#include "archive/CodePageListing.h"
#include "archive/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utf8proc.h>

namespace tavrendel {

namespace codepage {
namespace {

bool isControlCharacter(char32_t ch)
{
    return ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
}

// The characters with each cluster (a character and the marks that follow
// it) that the page cannot hold as it is in its composed form (NFC), and
// the others as they came: a page that holds combining marks itself
// (windows-1258) keeps A and U+0300 apart in a text that also needs ê made
// of e and U+0302.
std::u32string composedWhereNeeded(const Page& page, std::u32string_view characters)
{
    std::u32string out;
    out.reserve(characters.size());
    for (std::size_t start = 0; start < characters.size();) {
        std::size_t end = start + 1;
        while (end < characters.size()
               && utf8proc_get_property(utf8proc_int32_t(characters[end]))->combining_class != 0)
            ++end;
        const std::u32string_view cluster = characters.substr(start, end - start);
        if (std::all_of(cluster.begin(), cluster.end(), [&](char32_t ch) { return page.byte(ch).has_value(); }))
            out += cluster;
        else
            out += utf8::decode(utf8::composed(utf8::encode(cluster)));
        start = end;
    }
    return out;
}

} // namespace

Result<std::shared_ptr<const Page>> Page::make(std::string name, const Listing& listing)
{
    static std::atomic<std::uint64_t> serials{0};
    std::shared_ptr<Page> page(new Page);
    page->name_ = std::move(name);
    page->mappingFile_ = listing.mappingFile;
    page->serial_ = ++serials;
    const auto where = [&](int byte) {
        return listing.lines[std::size_t(byte)] > 0 ? "line " + std::to_string(listing.lines[std::size_t(byte)]) + ": "
                                                    : std::string();
    };

    // Each character once: the defined bytes first, by the order of their
    // characters, so that a character given twice is found next to itself.
    std::vector<std::pair<char32_t, unsigned char>> defined;
    for (int b = 0; b < 256; ++b) {
        if (listing.characters[std::size_t(b)])
            defined.emplace_back(*listing.characters[std::size_t(b)], static_cast<unsigned char>(b));
    }
    std::sort(defined.begin(), defined.end());
    // The text box and the PO show escapes between ⟦ and ⟧ and take U+2028
    // and U+2029 as line breaks: a byte that stood for one of them would not
    // come back as itself.
    for (const auto& [ch, byte] : defined) {
        if (ch == 0x27E6 || ch == 0x27E7 || ch == 0x2028 || ch == 0x2029)
            return Failure{where(byte) + "byte " + hexByte(byte) + " is " + codePoint(ch)
                           + ", which the program keeps for its own marks (the brackets of an escape and the line "
                             "breaks of typed text)"};
    }
    for (std::size_t i = 1; i < defined.size(); ++i) {
        if (defined[i].first != defined[i - 1].first)
            continue;
        // Name the later of the two lines, where the fault shows.
        auto [first, second] = std::pair(defined[i - 1].second, defined[i].second);
        if (listing.lines[first] > listing.lines[second])
            std::swap(first, second);
        return Failure{
            where(second) + "bytes " + hexByte(first) + " and " + hexByte(second) + " are both "
            + codePoint(defined[i].first)
            + (listing.lines[first] > 0 ? " (the first on line " + std::to_string(listing.lines[first]) + ")" : "")};
    }
    const auto holds = [&](char32_t ch) {
        return std::binary_search(defined.begin(), defined.end(), std::pair(ch, static_cast<unsigned char>(0)),
                                  [](const auto& a, const auto& b) { return a.first < b.first; });
    };

    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (listing.characters[byte]) {
            page->characters_[byte] = *listing.characters[byte];
            page->defined_[byte] = true;
            page->control_[byte] = isControlCharacter(page->characters_[byte]);
        } else {
            const bool hasControl = isControlCharacter(char32_t(byte)) && !holds(char32_t(byte));
            page->characters_[byte] = hasControl ? char32_t(byte) : standInBase + byte;
            page->control_[byte] = true;
        }
    }

    page->latin_.fill(-1);
    page->keepsAscii_ = true;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char32_t ch = page->characters_[byte];
        std::string spelled;
        utf8::append(spelled, ch);
        std::copy(spelled.begin(), spelled.end(), page->utf8_[byte].begin());
        page->utf8Length_[byte] = static_cast<unsigned char>(spelled.size());
        if (ch < 0x100)
            page->latin_[ch] = byte;
        else
            page->others_.emplace_back(ch, byte);
        if (b < 0x80 && ch != char32_t(b))
            page->keepsAscii_ = false;
    }
    std::sort(page->others_.begin(), page->others_.end());

    std::uint64_t digest = 0xCBF29CE484222325u; // FNV-1a, over each character's four bytes
    for (const char32_t ch : page->characters_) {
        for (int shift = 0; shift < 32; shift += 8) {
            digest ^= (std::uint32_t(ch) >> shift) & 0xFF;
            digest *= 0x100000001B3u;
        }
    }
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
    page->digest_ = hex;

    // Capitals by Unicode's simple case mapping, as the library gives it.
    // The library's one step further, ß to ẞ, is not that mapping: ß has no
    // capital there, and stays.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        page->upper_[byte] = byte;
        const char32_t ch = page->characters_[byte];
        if (!page->defined_[byte] || ch == 0xDF)
            continue;
        const auto upper = char32_t(utf8proc_toupper(utf8proc_int32_t(ch)));
        if (upper == ch)
            continue;
        if (const auto capital = page->byte(upper))
            page->upper_[byte] = *capital;
    }
    return std::shared_ptr<const Page>(std::move(page));
}

std::optional<unsigned char> Page::byte(char32_t ch) const
{
    if (ch < 0x100) {
        const std::int16_t found = latin_[ch];
        if (found < 0)
            return std::nullopt;
        return static_cast<unsigned char>(found);
    }
    const auto at = std::lower_bound(others_.begin(), others_.end(), std::pair(ch, static_cast<unsigned char>(0)));
    if (at == others_.end() || at->first != ch)
        return std::nullopt;
    return at->second;
}

namespace {

std::shared_ptr<const Page> chosen;

const std::shared_ptr<const Page>& defaultPage()
{
    static const std::shared_ptr<const Page> page = [] {
        Result<std::shared_ptr<const Page>> made = Page::fromIconv(std::string(defaultPageName));
        if (!made) {
            // Only a C library without its converters comes here; the
            // programs choose their page at start and report this there.
            std::fprintf(stderr, "%s\n", made.error().c_str());
            std::abort();
        }
        return *made;
    }();
    return page;
}

} // namespace

const Page& current()
{
    return chosen ? *chosen : *defaultPage();
}

std::shared_ptr<const Page> currentShared()
{
    return chosen ? chosen : defaultPage();
}

std::shared_ptr<const Page> use(std::shared_ptr<const Page> page)
{
    std::swap(chosen, page);
    return page;
}

bool isChosen()
{
    return chosen != nullptr;
}

Result<void> chooseAtStart(const std::optional<std::string>& option)
{
    std::string name(defaultPageName);
    std::string from;
    if (option) {
        name = *option;
    } else if (const char* variable = std::getenv("TAVRENDEL_CODE_PAGE"); variable && *variable) {
        name = variable;
        from = std::string(" (from ") + pageVariable + ")";
    }
    // The default page too is made here, so that a C library without its
    // converters is reported at start.
    Result<std::shared_ptr<const Page>> page = Page::open(name);
    if (!page) {
        std::string message = page.error();
        // "Cannot use the code page NAME: ..." says where NAME came from.
        const std::string head = "Cannot use the code page " + name;
        if (!from.empty() && message.starts_with(head))
            message.insert(head.size(), from);
        return Failure{message};
    }
    const bool chose = option || !from.empty();
    use(chose ? std::move(*page) : nullptr);
    return {};
}

char32_t toUnicode(unsigned char byte)
{
    return current().character(byte);
}

std::optional<unsigned char> fromUnicode(char32_t ch)
{
    return current().byte(ch);
}

std::string toUtf8(std::string_view bytes)
{
    const Page& page = current();
    // ASCII is the same in both in most pages, and names mostly are ASCII:
    // listing the keys of a table converts 3000 of them.
    if (page.keepsAscii()
        && std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out += page.utf8(static_cast<unsigned char>(c));
    return out;
}

std::u32string decodeUtf8(std::string_view utf8)
{
    return utf8::decode(utf8);
}

std::string encodeUtf8(std::u32string_view text)
{
    return utf8::encode(text);
}

std::u32string toStore(std::string_view utf8)
{
    const Page& page = current();
    std::u32string characters = utf8::decode(utf8);
    if (std::all_of(characters.begin(), characters.end(), [&](char32_t ch) { return page.byte(ch).has_value(); }))
        return characters;
    return composedWhereNeeded(page, characters);
}

Result<std::string> fromUnicode(std::u32string_view text)
{
    const Page& page = current();
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t ch : text) {
        const auto byte = page.byte(ch);
        if (!byte)
            return Failure{encodeUtf8(std::u32string_view(&ch, 1))};
        bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
}

namespace {

// fromUnicode of the characters of the UTF-8, read one at a time so that a
// long text takes no copy of 4 bytes a character.
Result<std::string> fromUtf8Characters(std::string_view text)
{
    const Page& page = current();
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const utf8::Decoded decoded = utf8::decodeAt(text, i);
        const char32_t ch = decoded.ch == utf8::notUtf8 ? char32_t(0xFFFD) : decoded.ch;
        i += decoded.length;
        const auto byte = page.byte(ch);
        if (!byte)
            return Failure{encodeUtf8(std::u32string_view(&ch, 1))};
        bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
}

} // namespace

Result<std::string> fromUtf8(std::string_view utf8)
{
    // Mapped as it is first, a character at a time: the composed form is
    // needed only when that fails, and then only where it fails.
    Result<std::string> bytes = fromUtf8Characters(utf8);
    if (bytes)
        return bytes;
    return fromUnicode(composedWhereNeeded(current(), utf8::decode(utf8)));
}

unsigned char upperCase(unsigned char byte)
{
    return current().upperCase(byte);
}

std::string upperCase(std::string_view bytes)
{
    const auto& upper = current().upperCases();
    std::string out(bytes);
    for (char& c : out)
        c = static_cast<char>(upper[static_cast<unsigned char>(c)]);
    return out;
}

} // namespace codepage

} // namespace tavrendel
