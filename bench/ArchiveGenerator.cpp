#include "bench/ArchiveGenerator.h"

#include "gxt/GxtFormat.h"

#include <cstdio>

namespace bench {

namespace {

std::string numbered(char prefix, int number, int digits)
{
    char name[16];
    std::snprintf(name, sizeof name, "%c%0*d", prefix, digits, number);
    return name;
}

} // namespace

std::unique_ptr<ArchiveStore> generateStore(const ArchiveShape& shape)
{
    auto store = std::make_unique<ArchiveStore>();
    store->setUpEmpty();
    // One running counter over all characters, so that the bytes 1..255
    // come round evenly whatever the text length.
    unsigned character = 0;
    std::string text(std::size_t(shape.textLength), '\0');
    for (int t = 1; t <= shape.tables; ++t) {
        if (t > 1)
            store->addTable(makeName(numbered('T', t - 1, 3)));
        for (int k = 1; k <= shape.keysPerTable; ++k) {
            for (char& c : text)
                c = char(1 + character++ % 255);
            store->addKey(t, makeName(numbered('K', k, 4)), text);
        }
    }
    return store;
}

std::string generateArchive(const ArchiveShape& shape)
{
    return gxt::writeArchive(*generateStore(shape));
}

} // namespace bench
