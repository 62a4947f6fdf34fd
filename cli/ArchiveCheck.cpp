/*
 * Turns each oddity that gxt::oddities finds in an archive and its raw bytes into one warning
 * line. Each line gives the place (the table, and the key when the oddity has one, in name
 * notation), then what is odd. checkArchive drives this, and location and said each read one
 * oddity.
 */
#include "cli/ArchiveCheck.h"

#include "cli/CliFiles.h"
#include "gxt/GxtOddities.h"
#include "textform/ExportFormat.h"

#include <cstdio>

namespace tavrendel {

namespace cli {
namespace {

using textform::nameNotation;

std::string tableLocation(const ArchiveStore& archive, int t)
{
    return "table " + std::to_string(t) + " " + nameNotation(archive.tableName(t));
}

std::string location(const ArchiveStore& archive, const gxt::Oddity& oddity)
{
    const std::string table = tableLocation(archive, oddity.table);
    // Key 0 marks an oddity of the table itself, so no key is named.
    if (oddity.key == 0)
        return table;
    return table + ", key " + std::to_string(oddity.key) + " "
           + nameNotation(archive.keyName(oddity.table, oddity.key));
}

std::string hex16(unsigned value)
{
    // For example, 0x1234 gives "0x1234", six characters plus the NUL, within the 8 bytes.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%04X", value);
    return buffer;
}

// What is odd, as the warning after the location says it.
std::string said(const gxt::Oddity& oddity)
{
    using Kind = gxt::Oddity::Kind;
    switch (oddity.kind) {
    case Kind::emptyName: return "empty name";
    case Kind::outOfOrder: return "name out of ascending order (after " + nameNotation(oddity.previous) + ")";
    case Kind::duplicateName:
        // firstSlot is the slot of the earlier holder of the same name, as in "duplicate name, as
        // key 4".
        return std::string("duplicate name, as ") + (oddity.key == 0 ? "table" : "key") + " "
               + std::to_string(oddity.firstSlot);
    case Kind::longName: return "name longer than 7 characters";
    case Kind::lowerCase: return "name has lower-case letters";
    case Kind::bytesAfterNul: return "name field has other bytes than spaces after its NUL";
    case Kind::codeZero:
        return "text holds a code-0 character at character " + std::to_string(oddity.character)
               + "; a save cuts the text there";
    case Kind::lossyUnits: {
        const gxt::LossyText& text = oddity.lossy;
        return "text has " + cli::counted(std::size_t(text.units), "unit") + " above 255, read with loss (first "
               + hex16(text.firstUnit) + " at byte " + std::to_string(text.firstAt) + ")";
    }
    }
    // Reached only for a kind that the switch does not name, giving an empty description.
    return {};
}

} // namespace

std::vector<std::string> checkArchive(const ArchiveStore& archive, std::string_view bytes)
{
    std::vector<std::string> warnings;
    for (const gxt::Oddity& oddity : gxt::oddities(archive, bytes))
        warnings.push_back(location(archive, oddity) + ": " + said(oddity));
    return warnings;
}

} // namespace cli

} // namespace tavrendel
