#pragma once

#include "archive/ArchiveStore.h"
#include "gxt/GxtLossyUnits.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavrendel {

namespace gxt {

// Something in an archive that the reader accepted but that the editor's own
// commands would never have made. A table's own name has key 0.
struct Oddity {
    enum class Kind {
        emptyName,     // the name shows nothing
        outOfOrder,    // it sorts before `previous`, the name before it
        duplicateName, // it shows as the name in slot `firstSlot` does
        longName,      // more than 7 characters
        lowerCase,     // letters that the code page has capitals of
        bytesAfterNul, // its field holds other bytes than spaces after its NUL
        codeZero,      // the text holds a code-0 character, at `character`
        lossyUnits,    // the text had units above 255 (`lossy`)
    };
    Kind kind = Kind::emptyName;
    int table = 0;
    int key = 0;
    NameField previous{};
    int firstSlot = 0;
    std::size_t character = 0; // 1-based
    LossyText lossy{};
};

// What the editor would never have made in the archive, in table and key
// order; a name's oddities come in the order of Kind, before its text's.
// Names should ascend by character code within a table's keys and among
// the tables from slot 2 on (MAIN stays first), and differ as they show,
// up to their NUL. `archive` must be what readArchive made of `bytes`,
// which lossyTexts walks again ("" finds no units).
std::vector<Oddity> oddities(const ArchiveStore& archive, std::string_view bytes);

} // namespace gxt

} // namespace tavrendel
