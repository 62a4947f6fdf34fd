#include "archive/ArchiveStore.h"

#include <memory>
#include <new>

const KeyRecord ArchiveStore::unwritten_{};

ArchiveStore::ArchiveStore()
    : records_(static_cast<KeyRecord*>(::operator new(sizeof(KeyRecord) * keySlots * (maxTables + 1))))
{
}

ArchiveStore::~ArchiveStore()
{
    for (int t = 0; t <= maxTables; ++t) {
        if (reached_[std::size_t(t)])
            std::destroy_n(records_ + std::size_t(t) * keySlots, keySlots);
    }
    ::operator delete(records_);
}

void ArchiveStore::reach(int table)
{
    std::uninitialized_value_construct_n(records_ + std::size_t(table) * keySlots, keySlots);
    reached_[std::size_t(table)] = true;
}

void ArchiveStore::setUpEmpty()
{
    keytableCount = 1;
    keytableNames[1] = makeName("MAIN");
    keyCounts[1] = 0;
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
