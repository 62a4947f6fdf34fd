#pragma once

#include "files/Files.h"
#include "gxt/GxtLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace tavrendel {

// Where the reader takes a file's bytes from: memory that holds them all,
// or an open file read through a window. Both answer the same two questions
// of the reader's walk: the bytes of a part at a place, and the length of
// the text that starts there.
namespace gxt {

// The number of units from begin before the first 0 unit, or -1 when the
// whole units in [begin, end) hold none.
std::int64_t unitsBeforeEnd(const unsigned char* begin, const unsigned char* end);

// Decodes at most `characters` units into out, up to the first 0 unit, and
// returns how many it decoded (`characters` when none of them is 0). Every
// unit gives its low byte as the character: 65 and 321 both give 'A', 256
// gives a NUL inside the text, and a unit with the top bit set gives its low
// byte as well. What out points to has room for `characters` bytes, all of
// which it may write.
std::size_t decodeUnits(const unsigned char* units, std::size_t characters, char* out);

// Bytes of the file held at once: those from `from` to `to`, the first of
// them at `first`; `first` is null when none could be read.
struct HeldBytes {
    const unsigned char* first = nullptr;
    std::int64_t from = 0;
    std::int64_t to = 0;
};

// The file's bytes held in memory.
class MemoryBytes {
public:
    explicit MemoryBytes(std::string_view bytes)
        : data_(reinterpret_cast<const unsigned char*>(bytes.data()))
        , size_(std::int64_t(bytes.size()))
    {
    }
    std::int64_t size() const { return size_; }
    // The length bytes at pos, which lie inside the file.
    const unsigned char* at(std::int64_t pos, std::int64_t) const { return data_ + pos; }
    // All the bytes there are, when the length bytes at pos lie inside the
    // file; nothing when they do not.
    HeldBytes held(std::int64_t pos, std::int64_t length) const
    {
        if (pos < 0 || length > size_ - pos)
            return {};
        return {data_, 0, size_};
    }
    // The units of the text at pos before its 0 unit; -1 when the file ends first.
    std::int64_t textLength(std::int64_t pos) const { return unitsBeforeEnd(data_ + pos, data_ + size_); }
    // Every byte is held already.
    void cover(std::int64_t, std::int64_t) const {}

private:
    const unsigned char* data_;
    std::int64_t size_;
};

// The bytes of an open file, read through a window as they are asked for,
// so that looking at a large file takes neither its size in memory nor the
// cost of touching that much fresh memory. The window moves on through the
// file keeping what it holds from the new place on, so that a walk front to
// back reads each byte once. A file that turns out shorter than its size
// said (it shrank meanwhile) ends where the reads end.
class FileWindow {
public:
    explicit FileWindow(tavrendel::InputFile& file)
        : file_(file)
        , size_(std::int64_t(file.size()))
        , window_(new unsigned char[windowSize])
    {
    }

    std::int64_t size() const { return size_; }
    // The length bytes at pos (at most the window's size); null when they
    // cannot be read.
    const unsigned char* at(std::int64_t pos, std::int64_t length)
    {
        if (pos < start_ || pos + length > start_ + filled_) {
            if (!load(pos))
                return nullptr;
        }
        return pos + length <= start_ + filled_ ? window_.get() + (pos - start_) : nullptr;
    }
    // What the window holds once it holds the length bytes at pos; nothing
    // when they cannot be read.
    HeldBytes held(std::int64_t pos, std::int64_t length)
    {
        if (!at(pos, length))
            return {};
        return {window_.get(), start_, start_ + filled_};
    }
    // The units of the text at pos before its 0 unit; -1 when the file ends
    // first.
    std::int64_t textLength(std::int64_t pos)
    {
        // Most texts lie whole in the window.
        if (pos >= start_ && pos + layout::unitSize <= start_ + filled_) {
            if (const std::int64_t found = unitsBeforeEnd(window_.get() + (pos - start_), window_.get() + filled_);
                found >= 0)
                return found;
        }
        return textLengthAcrossWindows(pos);
    }
    // The length bytes at pos are about to be read twice, as a table's
    // texts are measured and then decoded: from now on the window holds them
    // whole, grown for them up to largestWindow, so that they are read from
    // the file once. Bytes past the file's end are left out; more than the
    // largest window, or a window that cannot grow, leaves the reads as
    // they come.
    void cover(std::int64_t pos, std::int64_t length);
    // Why a read failed, when one did: the system's reason.
    const std::optional<Failure>& readFailure() const { return readFailure_; }

    // The window's first size: large enough for the longest part read at
    // once, a table's 3000 key entries of 12 bytes, and for few reads; small
    // enough to stay in the processor's cache.
    static constexpr std::int64_t windowSize = 256 * 1024;
    // The most that cover grows it to: the texts of a table of 3000 keys of
    // about 700 characters each.
    static constexpr std::int64_t largestWindow = 4 * 1024 * 1024;
    // More than a table's name, the sizes and 3000 key entries take.
    static constexpr std::int64_t nextTableBytes = 64 * 1024;

private:
    // Fills the window from pos with at most `most` bytes, keeping the
    // bytes it holds from there on: false when nothing is there.
    bool load(std::int64_t pos, std::int64_t most = largestWindow);
    std::int64_t textLengthAcrossWindows(std::int64_t pos);

    tavrendel::InputFile& file_;
    std::int64_t size_;
    std::unique_ptr<unsigned char[]> window_;
    std::int64_t capacity_ = windowSize;
    std::int64_t start_ = 0;
    std::int64_t filled_ = 0;
    std::optional<Failure> readFailure_;
};

} // namespace gxt

} // namespace tavrendel
