#pragma once

#include "archive/ArchiveStore.h"

#include <memory>
#include <string>

namespace tavrendel {

// Archives of any size for the benchmarks, laid out by the editor's own
// writer. Tables and keys are in ascending order of names, as the commands
// keep them: "MAIN", then T001, T002, ...; in every table K0001, K0002, ...
// Texts run over the whole code page, bytes 1 to 255, so that every byte
// value is decoded and written.
namespace bench {

struct ArchiveShape {
    int tables = ArchiveStore::maxTables;
    int keysPerTable = ArchiveStore::maxKeys;
    int textLength = 40;
};

// The largest archive the store holds: 100 tables of 3000 keys.
constexpr ArchiveShape largestShape{};

std::unique_ptr<ArchiveStore> generateStore(const ArchiveShape& shape);
std::string generateArchive(const ArchiveShape& shape);

// An archive whose keys share texts, which the writer never makes: in every
// table all keys point at one text of textLength characters, so that the
// file holds each text once and the keys' texts come to keysPerTable times
// the file.
std::string generateSharedArchive(const ArchiveShape& shape);

// Keys of every table of the archive of shared texts that the figures use:
// 100 tables whose 31 keys share one text of 100,000 characters (20 MB).
constexpr ArchiveShape sharedShape{ArchiveStore::maxTables, 31, 100'000};

} // namespace bench

} // namespace tavrendel
