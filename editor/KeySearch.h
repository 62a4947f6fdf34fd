#pragma once

#include "archive/ArchiveStore.h"
#include "archive/Result.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavrendel {

// Finding a key by a part of its visible name or of its text, ignoring case
// as the code page upper-cases names. Texts are compared as the text box
// shows them: the answer is read back as the box reads what is typed or
// pasted into it (a line break is CR LF, `⟦0A⟧` a lone LF), so the search
// works on code page bytes and needs no shown form of the 300,000 texts it
// may look at.
namespace keysearch {

// What to look for, made once for a search: the answer's bytes in the code
// page, upper-cased.
class Pattern {
public:
    // Fails when the answer (UTF-8, as typed into the Find box) has a
    // character that the code page cannot hold; no key can hold it either.
    // The answer must not be empty.
    static Result<Pattern> fromAnswer(std::string_view answer);

    bool inName(const NameField& name) const;
    bool inText(std::string_view text) const;

private:
    explicit Pattern(std::string folded);
    bool matchesAt(std::string_view text, std::size_t at) const;

    // Every byte upper-cased by the page's rule, looked up rather than
    // worked out: a search that finds nothing folds each of the 13 million
    // bytes of the largest archive.
    std::array<unsigned char, 256> fold_;
    std::string folded_;
    // The text box shows CR LF as one line break, so an answer that starts
    // with a lone LF (`⟦0A⟧`) does not find the LF of a line break, nor one
    // that ends with a lone CR (`⟦0D⟧`) its CR.
    bool startsWithLf_ = false;
    bool endsWithCr_ = false;
};

// A key's place in the store: table slot and key slot, both from 1.
struct Place {
    int table = 1;
    int key = 1;
    bool operator==(const Place&) const = default;
};

// The first key, from `start` on, whose name or text holds the pattern:
// the keys of start's table from start.key, then the tables after it in
// slot order, round to MAIN and on to the keys of start's table before
// start.key, so each key is looked at once. start.key may be one past the
// table's last key.
std::optional<Place> findFrom(const ArchiveStore& store, const Pattern& pattern, Place start);

} // namespace keysearch

} // namespace tavrendel
