// Writes the fuzzers' seeds into the folder named on the command line, one
// subfolder for each target: reader/ holds small files in the GXT layout,
// made from the test fixtures and the writer, each showing one thing the
// reader must follow; import/ holds their text forms and texts in the forms
// that the import tolerates; potext/ holds their texts as PO strings and
// strings in the other spellings that the PO mapping accepts.

#include "cli/ExportFormat.h"
#include "cli/PoText.h"
#include "gxt/Gxt.h"

#include "support/GxtFixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

using namespace fixtures;

namespace {

bool writeSeed(const std::string& folder, const std::string& name, const std::string& bytes)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name.c_str());
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string reader = std::string(argv[1]) + "/reader";
    const std::string import = std::string(argv[1]) + "/import";
    const std::string poText = std::string(argv[1]) + "/potext";
    const std::string tail = N("SECOND") + "TKEY" + le32(0) + "TDAT" + le32(0);
    std::mt19937 random(7);
    std::vector<std::pair<std::string, std::string>> archives = {
        {"worked-example", workedExampleBytes},
        {"empty-archive", emptyArchiveBytes},
        // Directory sizes that are no multiple of 12 still count tables.
        {"directory-size-18",
         "TABL"s + le32(18) + std::string(18, '\0') + "TKEY" + le32(0) + "TDAT" + le32(0) + "\0\0"s + tail},
        // Two keys from a key directory size of 18; texts that overlap and
        // lie out of key order.
        {"overlapping-texts", "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(18) + le32(6) + N("K1")
                                  + le32(2) + N("K2") + "TDAT" + le32(12) + text("Hi") + text("Yo")},
        // Units with high bytes, a 256 inside a text, the top bit set.
        {"odd-units", "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(12) + le32(0) + N("U") + "TDAT"
                          + le32(16) + units({65, 321, 256, 66, 0x8041, 0xFF80, 0x80FF, 0})},
        // The store's capacity: 100 tables, and a table of 3000 keys.
        {"hundred-tables", hundredTablesBytes()},
        {"3000-keys", threeThousandKeysBytes()},
    };
    for (int i = 1; i <= 4; ++i)
        archives.emplace_back("random-" + std::to_string(i),
                              gxt::writeArchive(*storeOf(randomContents(random, 4, 4, 11))));
    // Every byte 1 to 255 in one text, so that the import meets every
    // character of the code page and every escape.
    std::string everyByte;
    for (int b = 1; b <= 255; ++b)
        everyByte.push_back(char(b));
    archives.emplace_back("every-byte", gxt::writeArchive(*storeOf({{N("MAIN"), {{N("ALL"), everyByte, 0}}}})));

    bool written = true;
    for (const auto& [name, bytes] : archives) {
        written = writeSeed(reader, name, bytes) && written;
        const auto read = gxt::readArchive(bytes);
        if (read)
            written = writeSeed(import, name + ".txt", exportformat::exportText(**read)) && written;
    }
    // The forms the import tolerates beside the canonical one.
    const std::pair<const char*, std::string> texts[] = {
        {"tolerated-forms.txt",
         "\xEF\xBB\xBF[#4d41494e00202020]\r\nK=a \\x0a\\xff\r\n#4142430058595A00=\\\\\\t\r\n\r\n"},
        {"no-final-line-feed.txt", "[MAIN]\nHI=Hi\\r\\nthere\n[XTRA]\nK1=caf\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const auto& [name, text] : texts)
        written = writeSeed(import, name, text) && written;
    // PO strings: every text of the every-byte and the random archives.
    int count = 0;
    for (const auto& [name, bytes] : archives) {
        if (name != "every-byte" && name.rfind("random-", 0) != 0)
            continue;
        const auto read = gxt::readArchive(bytes);
        for (int t = 1; read && t <= (*read)->tableCount(); ++t) {
            for (int k = 1; k <= (*read)->keyCount(t); ++k)
                written =
                    writeSeed(poText, "text-" + std::to_string(++count), potext::fromBytes((*read)->keyText(t, k)))
                    && written;
        }
    }
    const std::pair<const char*, std::string> poStrings[] = {
        {"other-spellings", "a\u27E60d\u27E7\u27E60a\u27E7\u27E609\u27E7\u27E67f\u27E7b"},
        {"line-ends", "\n\u27E60D\u27E7\n\u27E60A\u27E7\u27E60D\u27E7\u27E60A\u27E7"},
        {"broken-escapes", "\u27E641\u27E7 \u27E60D \u27E7"},
        {"outside-the-page", "\u0141\u0085\u2603"},
        {"raw-controls", "a\rb\x01"},
    };
    for (const auto& [name, text] : poStrings)
        written = writeSeed(poText, name, text) && written;
    return written ? 0 : 1;
}
