#include "archive/ArchiveStore.h"

#include <cassert>

ArchiveStore::ArchiveStore()
    : records_(std::size_t(maxTables + 1) * (maxKeys + 1))
{
}

void ArchiveStore::setUpEmpty()
{
    keytableCount = 1;
    keytableNames[1] = makeName("MAIN");
    keyCounts[1] = 0;
}

std::size_t ArchiveStore::index(int table, int key)
{
    assert(table >= 0 && table <= maxTables && key >= 0 && key <= maxKeys);
    return std::size_t(table) * (maxKeys + 1) + std::size_t(key);
}

NameField fillName(std::string_view text)
{
    NameField field;
    field.fill(' ');
    text.copy(field.data(), field.size());
    return field;
}

NameField makeName(std::string_view name)
{
    std::string withNul(name);
    withNul.push_back('\0');
    return fillName(withNul);
}

std::string cString(std::string_view Text)
{
    return std::string(Text.substr(0, Text.find('\0')));
}

std::string cString(const NameField& field)
{
    return cString(std::string_view(field.data(), field.size()));
}
