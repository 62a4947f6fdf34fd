#pragma once

#include "archive/ArchiveStore.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrendel {

namespace gxt {

// A text with units above 255, of which the reader kept only the low byte.
struct LossyText {
    int table = 0;
    int key = 0;
    int units = 0;            // how many of its units are above 255
    unsigned firstUnit = 0;   // the first of them
    std::int64_t firstAt = 0; // and its byte in the file
};

// The texts of `bytes` that were read with loss, in table and key order.
// `archive` must be what readArchive made of `bytes`: the store keeps only
// the characters, so the units are found by walking the file's blocks again
// with the store's counts and text offsets.
std::vector<LossyText> lossyTexts(const ArchiveStore& archive, std::string_view bytes);

} // namespace gxt

} // namespace tavrendel
