#include "cli/ArchiveCheck.h"

#include "archive/CodePage.h"
#include "cli/ExportFormat.h"
#include "gxt/GxtLossyUnits.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace archivecheck {
namespace {

using exportformat::nameNotation;

std::string tableLocation(const ArchiveStore& archive, int t)
{
    return "table " + std::to_string(t) + " " + nameNotation(archive.tableName(t));
}

std::string keyLocation(const ArchiveStore& archive, int t, int k)
{
    return tableLocation(archive, t) + ", key " + std::to_string(k) + " " + nameNotation(archive.keyName(t, k));
}

// Ordinal order: character by character by character code, as the editor
// places names.
bool ordinalLess(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

// The warnings about one name; `previous` is the entry before it in a run
// that should ascend, `firstSlot` maps the visible names seen so far to slots.
void checkName(const NameField& field, const NameField* previous, int slot, std::map<std::string, int>& firstSlot,
               const std::string& location, const char* kind, std::vector<std::string>& warnings)
{
    const std::string visible = cString(field);
    const auto warn = [&](const std::string& what) { warnings.push_back(location + ": " + what); };
    if (visible.empty())
        warn("empty name");
    if (previous && ordinalLess(visible, cString(*previous)))
        warn("name out of ascending order (after " + nameNotation(*previous) + ")");
    const auto [seen, isNew] = firstSlot.emplace(visible, slot);
    if (!isNew)
        warn(std::string("duplicate name, as ") + kind + " " + std::to_string(seen->second));
    if (visible.size() > 7)
        warn("name longer than 7 characters");
    if (codepage::upperCase(visible) != visible)
        warn("name has lower-case letters");
    if (visible.size() < field.size() && field != makeName(visible))
        warn("name field has other bytes than spaces after its NUL");
}

std::string hex16(unsigned value)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%04X", value);
    return buffer;
}

// The warning about a text that the reader kept only the low bytes of.
std::string lossyWarning(const gxt::LossyText& text)
{
    return std::to_string(text.units) + " unit" + (text.units == 1 ? "" : "s") + " above 255, read with loss (first "
           + hex16(text.firstUnit) + " at byte " + std::to_string(text.firstAt) + ")";
}

} // namespace

std::vector<std::string> checkArchive(const ArchiveStore& archive, std::string_view bytes)
{
    std::vector<std::string> warnings;
    const std::vector<gxt::LossyText> lossy = gxt::lossyTexts(archive, bytes);
    auto nextLossy = lossy.begin();
    std::map<std::string, int> tableSlots;
    for (int t = 1; t <= archive.tableCount(); ++t) {
        // MAIN stays first: the order starts with slot 2.
        const NameField* previous = t > 2 ? &archive.tableName(t - 1) : nullptr;
        checkName(archive.tableName(t), previous, t, tableSlots, tableLocation(archive, t), "table", warnings);

        std::map<std::string, int> keySlots;
        for (int k = 1; k <= archive.keyCount(t); ++k) {
            const NameField* previousKey = k > 1 ? &archive.keyName(t, k - 1) : nullptr;
            const std::string location = keyLocation(archive, t, k);
            checkName(archive.keyName(t, k), previousKey, k, keySlots, location, "key", warnings);
            const auto nul = archive.keyText(t, k).find('\0');
            if (nul != std::string::npos)
                warnings.push_back(location + ": text holds a code-0 character at character " + std::to_string(nul + 1)
                                   + "; a save cuts the text there");
            if (nextLossy != lossy.end() && nextLossy->table == t && nextLossy->key == k)
                warnings.push_back(location + ": text has " + lossyWarning(*nextLossy++));
        }
    }
    return warnings;
}

} // namespace archivecheck
