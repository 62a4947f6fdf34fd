// Writes the fuzzer's seed archives into the folder named on the command
// line: small files in the GXT layout, made here from the test fixtures and
// the writer, each showing one thing the reader must follow.

#include "gxt/Gxt.h"

#include "support/GxtFixtures.h"

#include <cstdio>
#include <fstream>
#include <random>

using namespace fixtures;

namespace {

bool writeSeed(const std::string& folder, const std::string& name, const std::string& bytes)
{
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
    const std::string folder = argv[1];
    const std::string tail = N("SECOND") + "TKEY" + le32(0) + "TDAT" + le32(0);
    const struct {
        const char* name;
        std::string bytes;
    } seeds[] = {
        {"worked-example", workedExampleBytes},
        {"empty-archive", emptyArchiveBytes},
        // Directory sizes that are no multiple of 12 still count tables.
        {"directory-size-18", "TABL"s + le32(18) + std::string(18, '\0') + "TKEY" + le32(0) + "TDAT" + le32(0)
                                  + "\0\0"s + tail},
        // Two keys from a key directory size of 18; texts that overlap and
        // lie out of key order.
        {"overlapping-texts", "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(18) + le32(6) + N("K1")
                                  + le32(2) + N("K2") + "TDAT" + le32(12) + text("Hi") + text("Yo")},
        // Units with high bytes, a 256 inside a text, the top bit set.
        {"odd-units", "TABL"s + le32(12) + std::string(12, '\0') + "TKEY" + le32(12) + le32(0) + N("U") + "TDAT"
                          + le32(16) + units({65, 321, 256, 66, 0x8041, 0xFF80, 0x80FF, 0})},
    };
    // The store's capacity: 100 tables, and a table of 3000 keys.
    bool written = writeSeed(folder, "hundred-tables", hundredTablesBytes())
                   && writeSeed(folder, "3000-keys", threeThousandKeysBytes());
    for (const auto& seed : seeds)
        written = writeSeed(folder, seed.name, seed.bytes) && written;
    std::mt19937 random(7);
    for (int i = 1; i <= 4; ++i)
        written = writeSeed(folder, "random-" + std::to_string(i),
                            gxt::writeArchive(*storeOf(randomContents(random, 4, 4, 11))))
                  && written;
    return written ? 0 : 1;
}
