/*
 * Writes a generated archive to the file named first, shaped by up to three optional numbers
 * checked against the store's limits; it exits 2 on bad usage or shape and 1 when the file cannot
 * be saved.
 */
#include "bench/ArchiveGenerator.h"

#include "files/Files.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tavrendel;

// gxt_generate FILE [TABLES [KEYS [TEXT_LENGTH]]]: writes an archive of the
// given shape (by default the largest: 100 tables of 3000 keys, texts of 40
// characters).
int main(int argc, char** argv)
{
    if (argc < 2 || argc > 5) {
        std::fprintf(stderr, "usage: %s FILE [TABLES [KEYS [TEXT_LENGTH]]]\n", argv[0]);
        return 2;
    }
    bench::ArchiveShape shape;
    // Arguments fill these in order: "out.gxt 5 10" sets tables to 5 and keys to 10, and a field
    // without an argument keeps the shape's default.
    int* const fields[] = {&shape.tables, &shape.keysPerTable, &shape.textLength};
    for (int i = 2; i < argc; ++i)
        *fields[i - 2] = std::atoi(argv[i]);
    // atoi gives 0 for text that is not a number, so a word given as TABLES fails here.
    if (shape.tables < 1 || shape.tables > ArchiveStore::maxTables || shape.keysPerTable < 0
        || shape.keysPerTable > ArchiveStore::maxKeys || shape.textLength < 0) {
        std::fprintf(stderr, "tables must be 1..%d, keys 0..%d, text length 0 or more\n", ArchiveStore::maxTables,
                     ArchiveStore::maxKeys);
        return 2;
    }
    const std::string bytes = bench::generateArchive(shape);
    if (const Result<void> saved = tavrendel::replaceFile(argv[1], bytes); !saved) {
        std::fprintf(stderr, "Cannot save %s: %s\n", argv[1], saved.error().c_str());
        return 1;
    }
    std::printf("%s: %d tables of %d keys, %zu bytes\n", argv[1], shape.tables, shape.keysPerTable, bytes.size());
    return 0;
}
