/*
 * Builds archives of a given shape for benchmarks: numbered tables and keys whose texts cycle
 * through the bytes 1 to 255. generateStore fills a store, and generateArchive writes that store
 * out. generateSharedArchive writes the layout's bytes directly, without a store.
 */
#include "bench/ArchiveGenerator.h"

#include "gxt/GxtFormat.h"
#include "gxt/GxtLayout.h"

#include <cstdio>

namespace tavrendel {

namespace bench {

namespace {

std::string numbered(char prefix, int number, int digits)
{
    char name[16];
    // Zero-padded to `digits`: numbered('K', 7, 4) gives K0007.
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
        // Table 1 comes from setUpEmpty. Each later table t is named T followed by t-1 in three
        // digits, so t = 2 gives T001.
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

std::string generateSharedArchive(const ArchiveShape& shape)
{
    using namespace gxt::layout;
    const auto put32 = [](std::string& bytes, std::int32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(char(std::uint32_t(value) >> shift & 0xFF));
    };
    const auto putName = [](std::string& bytes, const std::string& name) {
        const NameField field = makeName(name);
        bytes.append(field.data(), field.size());
    };
    // Counts one unit more than textLength for the terminating unit.
    const std::int32_t textBytes = unitSize * (shape.textLength + 1);
    std::string bytes = tablesMagic;
    put32(bytes, shape.tables * entrySize);
    // The directory is not read; its block offsets are left 0.
    for (int t = 1; t <= shape.tables; ++t) {
        putName(bytes, t == 1 ? "MAIN" : numbered('T', t - 1, 3));
        put32(bytes, 0);
    }
    unsigned character = 0;
    for (int t = 1; t <= shape.tables; ++t) {
        if (t > 1)
            putName(bytes, numbered('T', t - 1, 3));
        bytes += keysMagic;
        put32(bytes, shape.keysPerTable * entrySize);
        for (int k = 1; k <= shape.keysPerTable; ++k) {
            put32(bytes, 0);
            putName(bytes, numbered('K', k, 4));
        }
        bytes += textsMagic;
        put32(bytes, textBytes);
        for (int i = 0; i < shape.textLength; ++i)
            bytes += {char(1 + character++ % 255), '\0'};
        bytes += {'\0', '\0'};
        // Only the gaps between tables are padded up to alignBlock's boundary, so the bytes end
        // right after the last text.
        if (t < shape.tables)
            bytes.resize(std::size_t(alignBlock(std::int64_t(bytes.size()))), '\0');
    }
    return bytes;
}

} // namespace bench

} // namespace tavrendel
