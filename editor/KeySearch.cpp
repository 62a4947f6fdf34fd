/*
 * Finds an answer in key names and texts regardless of case: fromAnswer turns the answer once into
 * upper-cased code page bytes, inText tests each place's first byte through the fold table and
 * leaves the rest to matchesAt, and findFrom walks the tables round from a start place.
 */
#include "editor/KeySearch.h"

#include "archive/CodePage.h"
#include "archive/TextEscapes.h"

namespace tavrendel {

namespace keysearch {

// fold_ and folded_ are declared before the two flags, so folded_ is already set when front and
// back are read; fromAnswer never passes an empty string here.
Pattern::Pattern(std::string foldedAnswer)
    : fold_(codepage::current().upperCases())
    , folded_(std::move(foldedAnswer))
    , startsWithLf_(folded_.front() == '\n')
    , endsWithCr_(folded_.back() == '\r')
{
}

Result<Pattern> Pattern::fromAnswer(std::string_view answer)
{
    Result<std::string> bytes = codepage::fromUtf8(textescapes::fromTyped(answer));
    if (!bytes)
        return Failure{bytes.error()};
    if (bytes->empty())
        return Failure{"nothing to find"};
    return Pattern(codepage::upperCase(*bytes));
}

// inText has already matched byte 0, so the loop starts at 1, and inText's bound keeps at + i
// inside text.
bool Pattern::matchesAt(std::string_view text, std::size_t at) const
{
    for (std::size_t i = 1; i < folded_.size(); ++i) {
        if (fold_[static_cast<unsigned char>(text[at + i])] != static_cast<unsigned char>(folded_[i]))
            return false;
    }
    if (startsWithLf_ && at > 0 && text[at - 1] == '\r')
        return false;
    const std::size_t end = at + folded_.size();
    if (endsWithCr_ && end < text.size() && text[end] == '\n')
        return false;
    return true;
}

bool Pattern::inText(std::string_view text) const
{
    if (text.size() < folded_.size())
        return false;
    const auto first = static_cast<unsigned char>(folded_.front());
    const std::size_t last = text.size() - folded_.size();
    for (std::size_t at = 0; at <= last; ++at) {
        if (fold_[static_cast<unsigned char>(text[at])] == first && matchesAt(text, at))
            return true;
    }
    return false;
}

bool Pattern::inName(const NameField& name) const
{
    // The name ends at its first code-0 byte, or fills the whole field when it has none.
    std::size_t length = 0;
    while (length < name.size() && name[length] != '\0')
        ++length;
    return inText(std::string_view(name.data(), length));
}

std::optional<Place> findFrom(const ArchiveStore& store, const Pattern& pattern, Place start)
{
    const auto search = [&](int table, int firstKey, int lastKey) -> std::optional<Place> {
        for (int key = firstKey; key <= lastKey; ++key) {
            if (pattern.inName(store.keyName(table, key)) || pattern.inText(store.keyText(table, key)))
                return Place{table, key};
        }
        return std::nullopt;
    };
    const int tables = store.tableCount();
    if (auto found = search(start.table, start.key, store.keyCount(start.table)))
        return found;
    for (int step = 1; step < tables; ++step) {
        // The tables after start's, wrapping past the last: with 3 tables and start.table 2, steps
        // 1 and 2 give tables 3 and 1.
        const int table = (start.table - 1 + step) % tables + 1;
        if (auto found = search(table, 1, store.keyCount(table)))
            return found;
    }
    // Last come the keys of start's table before start.key; with start.key 1 this range is empty.
    return search(start.table, 1, start.key - 1);
}

} // namespace keysearch

} // namespace tavrendel
