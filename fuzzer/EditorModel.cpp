#include "EditorModel.h"
#include "archive/TextEscapes.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace tavrendel {

namespace editormodel {
namespace {

constexpr int maxTables = 100;
constexpr int maxKeys = 3000;
constexpr std::size_t maxNameCharacters = 7;

// Windows-1252 at 0x80 to 0x9F; the five bytes the page leaves undefined
// stand for the C1 control of their own value.
constexpr std::array<char32_t, 32> page80 = {
    U'\u20AC', 0x81,      U'\u201A', U'\u0192', U'\u201E', U'\u2026', U'\u2020', U'\u2021',
    U'\u02C6', U'\u2030', U'\u0160', U'\u2039', U'\u0152', 0x8D,      U'\u017D', 0x8F,
    0x90,      U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2022', U'\u2013', U'\u2014',
    U'\u02DC', U'\u2122', U'\u0161', U'\u203A', U'\u0153', 0x9D,      U'\u017E', U'\u0178',
};

char32_t pageChar(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? page80[byte - 0x80] : char32_t(byte);
}

void appendUtf8(std::string& out, char32_t ch)
{
    if (ch < 0x80) {
        out.push_back(char(ch));
    } else if (ch < 0x800) {
        out += {char(0xC0 | ch >> 6), char(0x80 | (ch & 0x3F))};
    } else if (ch < 0x10000) {
        out += {char(0xE0 | ch >> 12), char(0x80 | (ch >> 6 & 0x3F)), char(0x80 | (ch & 0x3F))};
    } else {
        out += {char(0xF0 | ch >> 18), char(0x80 | (ch >> 12 & 0x3F)), char(0x80 | (ch >> 6 & 0x3F)),
                char(0x80 | (ch & 0x3F))};
    }
}

// UTF-8 to characters; a byte that starts no well-formed sequence is one
// U+FFFD, which no page holds.
std::u32string decodeUtf8(std::string_view utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                 : 0;
        char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
        bool wellFormed = length > 0 && i + length <= utf8.size();
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            wellFormed = (next & 0xC0) == 0x80;
            ch = ch << 6 | (next & 0x3F);
        }
        if (!wellFormed) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(ch);
        i += length;
    }
    return out;
}

std::string encodeUtf8(std::u32string_view characters)
{
    std::string out;
    for (const char32_t ch : characters)
        appendUtf8(out, ch);
    return out;
}

// The characters as the page is to store them: as they are when it holds
// them all, otherwise in Unicode's composed form (NFC), which utf8proc makes;
// what is no UTF-8 stays as it is, to be refused.
std::u32string storedCharacters(std::string_view utf8)
{
    std::u32string characters = decodeUtf8(utf8);
    if (std::all_of(characters.begin(), characters.end(), [](char32_t ch) { return pageByte(ch).has_value(); }))
        return characters;
    utf8proc_uint8_t* composed = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()), utf8proc_ssize_t(utf8.size()), &composed,
                     utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(composed, &std::free);
    if (length < 0)
        return characters;
    return decodeUtf8(std::string_view(reinterpret_cast<const char*>(composed), std::size_t(length)));
}

Converted toPage(std::u32string_view characters)
{
    std::string bytes;
    for (const char32_t ch : characters) {
        const auto byte = pageByte(ch);
        if (!byte) {
            Converted refused;
            appendUtf8(refused.refused, ch);
            return refused;
        }
        bytes.push_back(char(*byte));
    }
    return {bytes, {}};
}

// The characters that the text box shows as an escape: the C0 controls, DEL
// and the page's five C1 controls.
bool hasEscape(int ch)
{
    return ch < 0x20 || ch == 0x7F || ch == 0x81 || ch == 0x8D || ch == 0x8F || ch == 0x90 || ch == 0x9D;
}

// The local placement: entry `at` moves up while its visible name is less
// than the one before it (never above entry `top`), and otherwise down while
// it is greater than the one after it. Returns where it ends.
template<class Entry>
int place(std::vector<Entry>& list, int at, int top)
{
    const auto name = [&list](int i) { return visibleName(list[std::size_t(i)].field); };
    const int added = at;
    while (at > top && name(at) < name(at - 1)) {
        std::swap(list[std::size_t(at)], list[std::size_t(at - 1)]);
        --at;
    }
    if (at != added)
        return at;
    while (at + 1 < int(list.size()) && name(at) > name(at + 1)) {
        std::swap(list[std::size_t(at)], list[std::size_t(at + 1)]);
        ++at;
    }
    return at;
}

template<class Entry>
bool nameTaken(const std::vector<Entry>& list, const std::string& name)
{
    for (const Entry& entry : list) {
        if (visibleName(entry.field) == name)
            return true;
    }
    return false;
}

// Ends a step with a refusal, after the input boxes it showed.
Expected refuse(Expected expected, std::string message, bool start = false)
{
    expected.message = std::move(message);
    expected.messageIsStart = start;
    return expected;
}

// Where a match of `folded` (upper case, not empty) lies in `s`: anywhere,
// letters of either case, but never starting or ending between the CR and
// the LF of a line break.
bool holds(std::string_view s, const std::string& folded)
{
    if (s.size() < folded.size())
        return false;
    for (std::size_t at = 0; at + folded.size() <= s.size(); ++at) {
        if (upperCase(s.substr(at, folded.size())) != folded)
            continue;
        const std::size_t end = at + folded.size();
        if (at > 0 && s[at - 1] == '\r' && s[at] == '\n')
            continue;
        if (end < s.size() && s[end - 1] == '\r' && s[end] == '\n')
            continue;
        return true;
    }
    return false;
}

} // namespace

std::string visibleName(std::string_view field)
{
    return std::string(field.substr(0, field.find('\0')));
}

std::string nameField(std::string_view name)
{
    std::string field = std::string(name) + '\0';
    field.resize(8, ' ');
    return field;
}

bool inOrder(const Archive& archive)
{
    for (std::size_t t = 2; t < archive.size(); ++t) {
        if (!(visibleName(archive[t - 1].field) < visibleName(archive[t].field)))
            return false;
    }
    for (const Table& table : archive) {
        for (std::size_t k = 1; k < table.keys.size(); ++k) {
            if (!(visibleName(table.keys[k - 1].field) < visibleName(table.keys[k].field)))
                return false;
        }
    }
    return true;
}

std::optional<unsigned char> pageByte(char32_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<unsigned char>(ch);
    for (std::size_t i = 0; i < page80.size(); ++i) {
        if (page80[i] == ch)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

bool showsName(std::string_view shown, std::string_view field)
{
    // Each byte's character in UTF-8, made once.
    static const auto spelled = [] {
        std::array<std::string, 256> made;
        for (int b = 0; b < 256; ++b)
            appendUtf8(made[std::size_t(b)], pageChar(static_cast<unsigned char>(b)));
        return made;
    }();
    for (const char c : field) {
        if (c == '\0')
            break;
        const std::string& character = spelled[static_cast<unsigned char>(c)];
        if (!shown.starts_with(character))
            return false;
        shown.remove_prefix(character.size());
    }
    return shown.empty();
}

std::string pageToUtf8(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes)
        appendUtf8(out, pageChar(static_cast<unsigned char>(c)));
    return out;
}

unsigned char upperCase(unsigned char byte)
{
    if (byte >= 'a' && byte <= 'z')
        return byte - ('a' - 'A');
    // à to þ, but ÷; then š, œ, ž and ÿ. ß, µ, ª and º have no capital.
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7)
        return byte - 0x20;
    switch (byte) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return byte;
    }
}

std::string upperCase(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes)
        out.push_back(char(upperCase(static_cast<unsigned char>(c))));
    return out;
}

Converted nameFromAnswer(std::string_view answer)
{
    std::u32string characters = storedCharacters(answer);
    if (characters.size() > maxNameCharacters)
        characters.resize(maxNameCharacters);
    // Code 0 would end the name: it is refused as the text box shows it.
    const std::size_t zero = characters.find(U'\0');
    Converted name = toPage(characters.substr(0, zero));
    if (name.bytes && zero != std::u32string::npos)
        return {std::nullopt, "\u27E600\u27E7"};
    if (name.bytes)
        name.bytes = upperCase(*name.bytes);
    return name;
}

std::string typedText(std::string_view typed)
{
    const std::u32string characters = decodeUtf8(typed);
    std::u32string text;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char32_t ch = characters[i];
        if (ch == '\r' || ch == '\n' || ch == 0x2028 || ch == 0x2029) {
            text += U"\r\n";
            if (ch == '\r' && i + 1 < characters.size() && characters[i + 1] == '\n')
                ++i;
            continue;
        }
        if (ch == 0x27E6 && i + 3 < characters.size() && characters[i + 3] == 0x27E7) {
            const int high = textescapes::hexValue(characters[i + 1]), low = textescapes::hexValue(characters[i + 2]);
            if (high >= 0 && low >= 0 && hasEscape(high * 16 + low)) {
                text.push_back(char32_t(high * 16 + low));
                i += 3;
                continue;
            }
        }
        text.push_back(ch);
    }
    return encodeUtf8(text);
}

Converted pageBytes(std::string_view text)
{
    return toPage(storedCharacters(text));
}

Model::Model() : archive{{nameField("MAIN"), {}}} {}

Expected Model::start(const std::string* fileName, const File* file)
{
    if (!fileName)
        return {};
    return load(*fileName, *file);
}

Expected Model::selectTable(int entry)
{
    table = entry;
    key = -1;
    return {};
}

Expected Model::selectKey(int entry)
{
    key = entry;
    keyText = entry < 0 ? std::string() : pageToUtf8(archive[std::size_t(table)].keys[std::size_t(entry)].text);
    return {};
}

Expected Model::addTable(std::string_view answer)
{
    if (archive.size() >= std::size_t(maxTables))
        return refuse({}, "Cannot add more than 100 key tables");
    Expected expected;
    expected.inputs.push_back({"New key table name:", "Add key table", ""});
    const Converted name = nameFromAnswer(answer);
    if (!name.bytes)
        return refuse(expected, "Name has characters that cannot be stored: " + name.refused);
    if (name.bytes->empty())
        return expected;
    if (nameTaken(archive, *name.bytes))
        return refuse(expected, pageToUtf8(*name.bytes) + " already exists");
    archive.push_back({nameField(*name.bytes), {}});
    // The new table ends selected, whether it moved or not.
    table = place(archive, int(archive.size()) - 1, 1);
    key = -1;
    return expected;
}

Expected Model::renameTable(std::string_view answer)
{
    if (table == -1)
        return refuse({}, "No key table selected");
    if (table == 0)
        return refuse({}, "Cannot rename MAIN key table");
    const std::string old = visibleName(archive[std::size_t(table)].field);
    Expected expected;
    expected.inputs.push_back({"New key table name:", "Rename key table", pageToUtf8(old)});
    const Converted name = nameFromAnswer(answer);
    if (!name.bytes)
        return refuse(expected, "Name has characters that cannot be stored: " + name.refused);
    if (name.bytes->empty() || *name.bytes == old)
        return expected;
    if (nameTaken(archive, *name.bytes))
        return refuse(expected, pageToUtf8(*name.bytes) + " already exists");
    archive[std::size_t(table)].field = nameField(*name.bytes);
    // A table that moves is selected at its place, its keys listed anew with
    // none selected; one that stays keeps the selection as it was.
    const int at = place(archive, table, 1);
    if (at != table) {
        table = at;
        key = -1;
    }
    return expected;
}

Expected Model::removeTable()
{
    if (table == -1)
        return refuse({}, "No key table selected");
    if (table == 0)
        return refuse({}, "Cannot remove MAIN key table");
    archive.erase(archive.begin() + table);
    // The table that followed it, or the one before it when it was the last.
    if (table == int(archive.size()))
        --table;
    key = -1;
    return {};
}

Expected Model::addKey(std::string_view answer)
{
    if (table == -1)
        return refuse({}, "No key table selected");
    std::vector<Key>& keys = archive[std::size_t(table)].keys;
    if (keys.size() >= std::size_t(maxKeys))
        return refuse({}, "Cannot add more than 3000 keys to a key table");
    Expected expected;
    expected.inputs.push_back({"New key name:", "Add key", ""});
    const Converted name = nameFromAnswer(answer);
    if (!name.bytes)
        return refuse(expected, "Name has characters that cannot be stored: " + name.refused);
    if (name.bytes->empty())
        return expected;
    if (nameTaken(keys, *name.bytes))
        return refuse(expected, pageToUtf8(*name.bytes) + " already exists");
    keys.push_back({nameField(*name.bytes), {}});
    // The new key ends selected, its empty text shown.
    key = place(keys, int(keys.size()) - 1, 0);
    keyText.clear();
    return expected;
}

Expected Model::renameKey(std::string_view answer)
{
    if (table == -1)
        return refuse({}, "No key table selected");
    std::vector<Key>& keys = archive[std::size_t(table)].keys;
    if (keys.empty())
        return refuse({}, "No keys");
    if (key == -1)
        return refuse({}, "No key selected");
    const std::string current = visibleName(keys[std::size_t(key)].field);
    Expected expected;
    expected.inputs.push_back({"New key name:", "Rename key", pageToUtf8(current)});
    const Converted name = nameFromAnswer(answer);
    if (!name.bytes)
        return refuse(expected, "Name has characters that cannot be stored: " + name.refused);
    if (name.bytes->empty() || *name.bytes == current)
        return expected;
    if (nameTaken(keys, *name.bytes))
        return refuse(expected, pageToUtf8(*name.bytes) + " already exists");
    keys[std::size_t(key)].field = nameField(*name.bytes);
    // A key that moves is selected at its place and its text shown; one that
    // stays leaves the text box as it was.
    const int at = place(keys, key, 0);
    if (at != key) {
        key = at;
        keyText = pageToUtf8(keys[std::size_t(key)].text);
    }
    return expected;
}

Expected Model::removeKey()
{
    if (table == -1)
        return refuse({}, "No key table selected");
    std::vector<Key>& keys = archive[std::size_t(table)].keys;
    if (keys.empty())
        return refuse({}, "No keys");
    if (key == -1)
        return refuse({}, "No key selected");
    keys.erase(keys.begin() + key);
    // The key that followed it, or the one before it when it was the last,
    // or none; the text box shows its text, or nothing.
    if (key == int(keys.size()))
        --key;
    keyText = key < 0 ? std::string() : pageToUtf8(keys[std::size_t(key)].text);
    return {};
}

Expected Model::type(std::string_view typed)
{
    keyText = typedText(typed);
    return {};
}

Expected Model::clear()
{
    keyText.clear();
    return {};
}

Expected Model::apply()
{
    if (table == -1)
        return refuse({}, "No key table selected");
    if (key == -1)
        return refuse({}, "No key selected");
    const Converted text = pageBytes(keyText);
    if (!text.bytes)
        return refuse({}, "Text has characters that cannot be stored: " + text.refused);
    // A file ends each text with a 0 unit: a code 0 would cut the text there.
    if (text.bytes->find('\0') != std::string::npos)
        return refuse({}, "Text has a code-0 character (\u27E600\u27E7), which ends a text in the file");
    archive[std::size_t(table)].keys[std::size_t(key)].text = *text.bytes;
    return {};
}

Expected Model::load(const std::string& fileName, const File& file)
{
    if (fileName.empty())
        return refuse({}, "No file name");
    switch (file.kind) {
    case File::None:
    case File::NoFolder: return refuse({}, "Cannot open " + fileName + ": ", true);
    case File::Broken:
    case File::Empty:
    case File::NotArchive: return refuse({}, fileName + " is not a valid GXT archive: ", true);
    case File::Archive: break;
    }
    // The file's order, whatever it is; MAIN is selected and its keys
    // listed, and the text box keeps what it held.
    archive = *file.archive;
    ordered = inOrder(archive);
    table = 0;
    key = -1;
    return {};
}

Expected Model::save(const std::string& fileName, File& file)
{
    if (fileName.empty())
        return refuse({}, "No file name");
    switch (file.kind) {
    case File::NoFolder: return refuse({}, "Cannot save " + fileName + ": ", true);
    case File::NotArchive: return refuse({}, "Cannot save " + fileName + ": it is not a GXT archive");
    // A broken archive's rest may still be worth having.
    case File::Broken: return refuse({}, "Cannot save " + fileName + ": it is not a valid GXT archive: ", true);
    case File::None:
    case File::Archive:
    case File::Empty: break;
    }
    // Read back, a text ends at its first code-0 character.
    auto saved = std::make_shared<Archive>(archive);
    for (Table& t : *saved) {
        for (Key& k : t.keys)
            k.text.resize(std::min(k.text.size(), k.text.find('\0')));
    }
    file = {File::Archive, std::move(saved)};
    return {};
}

Expected Model::find(std::string_view answer)
{
    Expected expected;
    expected.inputs.push_back({"Find text or key name:", "Find", lastFind});
    if (answer.empty())
        return expected;
    lastFind = answer;
    Expected found = findAgain();
    found.inputs = expected.inputs;
    return found;
}

Expected Model::findNext(std::string_view answer)
{
    if (lastFind.empty())
        return find(answer);
    return findAgain();
}

Expected Model::findAgain()
{
    const Converted pattern = pageBytes(typedText(lastFind));
    if (!pattern.bytes || pattern.bytes->empty())
        return refuse({}, "Not found: " + lastFind);
    const std::string folded = upperCase(*pattern.bytes);
    // From the key after the selected one (from the first key of the
    // selected table when no key is, of MAIN when no table is), through the
    // tables after it and round, the selected key last.
    const int count = int(archive.size());
    const int startTable = table < 0 ? 0 : table;
    const int startKey = table < 0 || key < 0 ? 0 : key + 1;
    for (int step = 0; step <= count; ++step) {
        const int t = (startTable + step) % count;
        const std::vector<Key>& keys = archive[std::size_t(t)].keys;
        const int first = step == 0 ? startKey : 0;
        const int end = step == count ? std::min(startKey, int(keys.size())) : int(keys.size());
        for (int k = first; k < end; ++k) {
            const Key& candidate = keys[std::size_t(k)];
            if (!holds(visibleName(candidate.field), folded) && !holds(candidate.text, folded))
                continue;
            // Selected as clicks select it: its table (its keys listed anew)
            // and then the key, its text shown; the key already selected
            // stays as it is, text box and all.
            if (t != table) {
                table = t;
                key = -1;
            }
            if (k != key) {
                key = k;
                keyText = pageToUtf8(candidate.text);
            }
            return {};
        }
    }
    return refuse({}, "Not found: " + lastFind);
}

} // namespace editormodel

} // namespace tavrendel
