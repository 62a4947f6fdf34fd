// libFuzzer target over the reader, on bytes in memory. For every input the
// reader either refuses it with a message that says where, or returns an
// archive that the writer writes and the reader reads back as the same
// archive. Read from a file through the window that Load reads through,
// the input is refused alike or gives exactly the same archive. Each text
// of an archive read from the input is the low bytes of the units at its
// key's offset there, up to the first 0 unit, as found one unit at a time.
// Any other outcome aborts, and libFuzzer keeps the input.
//
// "The same archive", for an archive A read from the input, written as W
// and read back from W as B:
//   - B was read without refusal, with as many tables as A;
//   - table 1 is "MAIN" in both (its name field is always made anew, never
//     read); every other table's name field is the same 8 bytes;
//   - each table has as many keys in B as in A, and each key the same 8-byte
//     name field;
//   - each text of B is the text of A up to its first code-0 character (the
//     writer puts a code-0 character down as a 0 unit, which ends the text
//     on the next read);
//   - the offsets: writing sets each of A's offsets to the absolute position
//     of its text, and B's are the same positions counted from their block's
//     data start, so within a table they differ by one and the same amount;
//     B's first key of a table has offset 0;
//   - when no text of A holds a code-0 character, writing B gives W again,
//     byte for byte.
//
// Allocation: while the reader runs, the bytes it holds at once stay below
// the store's fixed records plus a small multiple of the input's size. The
// store is made at full capacity (100 x 3000 records) for any archive, so
// that part does not grow with the input and is counted apart.

#include "KeptStores.h"
#include "PropertyCheck.h"
#include "files/Files.h"
#include "gxt/GxtFormat.h"
#include "gxt/GxtLayout.h"
#include "gxt/GxtReader.h"

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

namespace tavrendel {

const char* const fuzzcheck::property = "reader";

namespace {

// Bytes held at once while tracking is on, and their highest mark.
bool tracking = false;
std::int64_t heldBytes = 0;
std::int64_t peakBytes = 0;

// The store's records: one block of the same size for every store, kept
// between inputs (KeptStores.h) and counted when a store takes it.
using keptstores::storeBytes;

void hold(std::int64_t bytes)
{
    heldBytes += bytes;
    if (heldBytes > peakBytes)
        peakBytes = heldBytes;
}

void onMalloc(const volatile void*, std::size_t size)
{
    if (tracking)
        hold(std::int64_t(size));
}

void onFree(const volatile void* pointer)
{
    if (tracking && pointer)
        heldBytes -= std::int64_t(__sanitizer_get_allocated_size(const_cast<const void*>(pointer)));
}

using fuzzcheck::check;
using fuzzcheck::fault;

// A refusal ends " at byte N", N being a place inside the file or its end,
// never past it: a part that would begin past the end is placed at the end.
void checkRefusal(const std::string& error, std::size_t size)
{
    static const std::string marker = " at byte ";
    const std::size_t at = error.rfind(marker);
    check(at != std::string::npos && at > 0, "refusal without its place: \"" + error + "\"");
    const std::string number = error.substr(at + marker.size());
    check(!number.empty() && number.size() <= 10 && number.find_first_not_of("0123456789") == std::string::npos,
          "refusal whose place is no byte number: \"" + error + "\"");
    check(std::stoull(number) <= size, "refusal placed past the end of the file: \"" + error + "\"");
}

std::string_view nameOf(const NameField& field)
{
    return {field.data(), field.size()};
}

bool holdsCodeZero(const ArchiveStore& archive)
{
    for (int t = 1; t <= archive.tableCount(); ++t)
        for (int k = 1; k <= archive.keyCount(t); ++k)
            if (archive.keyText(t, k).find('\0') != std::string::npos)
                return true;
    return false;
}

void checkSameArchive(const ArchiveStore& a, const ArchiveStore& b)
{
    check(a.tableCount() == b.tableCount(), "the number of tables changed");
    check(nameOf(a.tableName(1)) == nameOf(makeName("MAIN")) && nameOf(b.tableName(1)) == nameOf(makeName("MAIN")),
          "table 1 is not MAIN");
    for (int t = 1; t <= a.tableCount(); ++t) {
        const std::string table = "table " + std::to_string(t);
        check(nameOf(a.tableName(t)) == nameOf(b.tableName(t)), "the name of " + table + " changed");
        const int keys = a.keyCount(t);
        check(keys == b.keyCount(t), "the number of keys of " + table + " changed");
        for (int k = 1; k <= keys; ++k) {
            const std::string key = "key " + std::to_string(k) + " of " + table;
            check(nameOf(a.keyName(t, k)) == nameOf(b.keyName(t, k)), "the name of " + key + " changed");
            const std::string_view before = a.keyText(t, k);
            check(b.keyText(t, k) == before.substr(0, before.find('\0')), "the text of " + key + " changed");
            const std::int64_t shift = std::int64_t(a.keyOffset(t, 1)) - b.keyOffset(t, 1);
            check(b.keyOffset(t, 1) == 0 && std::int64_t(a.keyOffset(t, k)) - b.keyOffset(t, k) == shift,
                  "the offset of " + key + " does not lead to its text");
        }
    }
}

// Read from a file through the window Load reads through, the input is
// refused alike or gives the same archive, in every byte of every name and
// text and in every offset. read is the reader's archive from memory, null
// when it refused the input with `error`.
void checkReadThroughWindow(std::string_view input, const ArchiveStore* read, const std::string& error)
{
    Result<tavrendel::MemoryFile> memory = tavrendel::MemoryFile::create();
    check(memory && memory->write(input), "cannot make a file in memory");
    Result<tavrendel::InputFile> file = tavrendel::InputFile::open(memory->name());
    check(file.ok(), "cannot open the file in memory");
    const auto windowed = gxt::readArchiveFile(*file);
    check(windowed || windowed.failure().kind != Failure::Kind::system, "reading the file in memory failed");
    // The walk that judges a file before an archive replaces it, which
    // measures fewer texts, judges it alike.
    const Result<void> checked = gxt::checkArchiveFile(*file);
    check(checked.error() == (read ? "" : error), "the check of the file judges it otherwise: " + checked.error());
    if (!read) {
        check(!windowed && windowed.error() == error,
              "read through the window, the input is refused otherwise: " + windowed.error());
        return;
    }
    check(windowed.ok(), "read through the window, the input is refused: " + windowed.error());
    const ArchiveStore& a = *read;
    const ArchiveStore& b = **windowed;
    check(a.tableCount() == b.tableCount(), "read through the window, the number of tables differs");
    for (int t = 1; t <= a.tableCount(); ++t) {
        const std::string table = "table " + std::to_string(t);
        check(nameOf(a.tableName(t)) == nameOf(b.tableName(t)),
              "read through the window, the name of " + table + " differs");
        check(a.keyCount(t) == b.keyCount(t), "read through the window, the number of keys of " + table + " differs");
        for (int k = 1; k <= a.keyCount(t); ++k) {
            const std::string key = "key " + std::to_string(k) + " of " + table;
            check(nameOf(a.keyName(t, k)) == nameOf(b.keyName(t, k)) && a.keyText(t, k) == b.keyText(t, k)
                      && a.keyOffset(t, k) == b.keyOffset(t, k),
                  "read through the window, " + key + " differs");
        }
    }
}

// Each text of an archive read from the input is the low bytes of the units
// at its key's offset, up to the first 0 unit: found here one unit at a time,
// in blocks found from their sizes alone, and not as the reader finds them
// (which counts texts that end where the next begins at that length and
// finds their end as it decodes them).
void checkTextsAreTheirUnits(std::string_view input, const ArchiveStore& a)
{
    using namespace gxt::layout;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(input.data());
    const auto size = std::int64_t(input.size());
    const auto field = [&](std::int64_t at) {
        check(at >= 0 && at + 4 <= size,
              "an archive was read from a file that has no field at byte " + std::to_string(at));
        return int32From(bytes + at);
    };
    std::int64_t pos = headerSize + std::int64_t(field(magicSize));
    for (int t = 1; t <= a.tableCount(); ++t) {
        if (t > 1)
            pos += nameSize;
        const std::int32_t keys = countFromSize(field(pos + magicSize));
        check(keys == a.keyCount(t), "table " + std::to_string(t) + " has another number of keys than its block");
        pos += magicSize + sizeFieldSize + std::int64_t(keys) * entrySize;
        const std::int32_t textSize = field(pos + magicSize);
        const std::int64_t dataStart = pos + magicSize + sizeFieldSize;
        for (int k = 1; k <= keys; ++k) {
            std::string units;
            std::int64_t at = dataStart + a.keyOffset(t, k);
            for (; at >= 0 && at + unitSize <= size && unitFrom(bytes + at) != 0; at += unitSize)
                units += char(bytes[at]);
            check(a.keyText(t, k) == units, "the text of key " + std::to_string(k) + " of table " + std::to_string(t)
                                                + " is not the units at its offset before the first 0 unit");
        }
        pos = alignBlock(dataStart + textSize);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    keptstores::prepare();
    keptstores::onHandOver = [](std::int64_t change) {
        if (tracking)
            hold(change);
    };
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    return 0;
}

} // namespace tavrendel

using namespace tavrendel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    heldBytes = peakBytes = 0;
    tracking = true;
    auto read = gxt::readArchive(input);
    tracking = false;
    // The store's records (one allocation, whatever the input), the texts
    // (at most 16 characters for each byte of the input, each with its
    // terminating byte, one per key entry of 12 bytes), the room made at
    // the start for texts as long as the input allows (7/12 of a byte for
    // each byte, which texts that share or overlap may leave partly unused),
    // and a little for the error message.
    const std::int64_t allowed = std::int64_t(storeBytes) + 19 * std::int64_t(size) + 4096;
    if (peakBytes > allowed)
        fault("the reader held " + std::to_string(peakBytes) + " bytes for an input of " + std::to_string(size)
              + " (allowed " + std::to_string(allowed) + ")");

    if (!read) {
        checkRefusal(read.error(), size);
        checkReadThroughWindow(input, nullptr, read.error());
        return 0;
    }
    check(read.error().empty(), "an archive came with an error: " + read.error());

    ArchiveStore& a = **read;
    checkReadThroughWindow(input, &a, {});
    checkTextsAreTheirUnits(input, a);
    const bool cutTexts = holdsCodeZero(a);
    const std::string written = gxt::writeArchive(a);
    gxt::setTextOffsets(a);
    auto again = gxt::readArchive(written);
    check(again.ok(), "what the writer wrote is refused: " + again.error());
    checkSameArchive(a, **again);
    if (!cutTexts)
        check(gxt::writeArchive(**again) == written, "writing the archive read back gives other bytes");
    return 0;
}
