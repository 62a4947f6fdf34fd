#pragma once

#include "archive/ArchiveStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavrendel {

namespace cli {

// Warnings about what the editor's own commands would never have produced in
// an archive that the reader accepted: names out of ascending order (tables
// from slot 2 on, keys within their table), duplicate names, empty names,
// names longer than 7 characters or with lower-case letters, name fields with
// other bytes than spaces after their NUL, texts with a code-0 character, and
// units above 255 that the reader kept only the low byte of.
//
// `archive` must be what the reader made of `bytes`: the store keeps only the
// characters, so the units above 255 are found by walking the file's blocks
// again with the store's counts and text offsets.
std::vector<std::string> checkArchive(const ArchiveStore& archive, std::string_view bytes);

} // namespace cli

} // namespace tavrendel
