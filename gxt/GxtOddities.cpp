#include "gxt/GxtOddities.h"

#include "archive/CodePage.h"
#include "archive/Placement.h"

#include <map>
#include <string>

namespace tavrendel {

namespace gxt {
namespace {

// The oddities of one name; `previous` is the entry before it in a run that
// should ascend, `firstSlot` maps the visible names seen so far to slots.
void checkName(const NameField& field, const NameField* previous, int slot, std::map<std::string, int>& firstSlot,
               Oddity where, std::vector<Oddity>& found)
{
    const auto note = [&](Oddity::Kind kind) {
        where.kind = kind;
        found.push_back(where);
    };
    const std::string visible = cString(field);
    if (visible.empty())
        note(Oddity::Kind::emptyName);
    // Out of the order in which the editor places names.
    if (previous && placement::nameLess(field, *previous)) {
        where.previous = *previous;
        note(Oddity::Kind::outOfOrder);
    }
    const auto [seen, isNew] = firstSlot.emplace(visible, slot);
    if (!isNew) {
        where.firstSlot = seen->second;
        note(Oddity::Kind::duplicateName);
    }
    if (visible.size() > 7)
        note(Oddity::Kind::longName);
    if (codepage::upperCase(visible) != visible)
        note(Oddity::Kind::lowerCase);
    if (visible.size() < field.size() && field != makeName(visible))
        note(Oddity::Kind::bytesAfterNul);
}

} // namespace

std::vector<Oddity> oddities(const ArchiveStore& archive, std::string_view bytes)
{
    std::vector<Oddity> found;
    const std::vector<LossyText> lossy = lossyTexts(archive, bytes);
    auto nextLossy = lossy.begin();
    std::map<std::string, int> tableSlots;
    for (int t = 1; t <= archive.tableCount(); ++t) {
        // MAIN stays first: the order starts with slot 2.
        const NameField* previous = t > 2 ? &archive.tableName(t - 1) : nullptr;
        checkName(archive.tableName(t), previous, t, tableSlots, Oddity{.table = t}, found);

        std::map<std::string, int> keySlots;
        for (int k = 1; k <= archive.keyCount(t); ++k) {
            const NameField* previousKey = k > 1 ? &archive.keyName(t, k - 1) : nullptr;
            checkName(archive.keyName(t, k), previousKey, k, keySlots, Oddity{.table = t, .key = k}, found);
            const auto nul = archive.keyText(t, k).find('\0');
            if (nul != std::string_view::npos)
                found.push_back(Oddity{.kind = Oddity::Kind::codeZero, .table = t, .key = k, .character = nul + 1});
            if (nextLossy != lossy.end() && nextLossy->table == t && nextLossy->key == k)
                found.push_back(Oddity{.kind = Oddity::Kind::lossyUnits, .table = t, .key = k, .lossy = *nextLossy++});
        }
    }
    return found;
}

} // namespace gxt

} // namespace tavrendel
