#pragma once

#include "archive/ArchiveStore.h"
#include "archive/Result.h"
#include "files/ByteSink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tavrendel {

// The GXT format on bytes in memory: the reader turns a file's bytes into a
// fresh store, which the caller takes only when the whole file was read, and
// the writer lays a store out as a file. Nothing here touches a file, a
// window or a live store; GxtFiles.h does the files. The byte layout is
// described in GxtLayout.h.
namespace gxt {

// Parses an archive held in memory. Table 1 is "MAIN"; the other tables, the
// keys and the texts are taken in the file's order. A key's offset is the
// text offset of the file, relative to its block's data start. Keys whose
// offsets are the same share one text in the store; the texts at different
// offsets may come to at most 16 characters for each byte of the file, so
// that memory grows with the file's size only. Fails with what is wrong,
// ending " at byte N". Texts that need more memory than the process may
// still have (files/Memory.h) end the read with MemoryShortage, a bad_alloc,
// before the memory is taken.
Result<std::unique_ptr<ArchiveStore>> readArchive(std::string_view bytes);

// The first check of readArchive, on the file header alone (its first 8
// bytes; more are ignored): the number of key tables that it gives, or the
// reason readArchive refuses the file whatever follows the header.
Result<std::int32_t> readHeader(std::string_view bytes);

// Lays the archive out as a file, in memory. The store is left as it is:
// setTextOffsets gives the keys the offsets of the texts in that file.
std::string writeArchive(const ArchiveStore& archive);

// Sets each key's offset to the absolute position of its text in the file
// that the writer makes of the archive, as a save that went through does.
void setTextOffsets(ArchiveStore& archive);

// The length of the file that writeArchive makes of the archive. Its block
// and text offsets are 32-bit numbers, so a file longer than maxFileLength
// cannot be written correctly.
std::int64_t archiveLength(const ArchiveStore& archive);
constexpr std::int64_t maxFileLength = 0x7FFFFFFF;

// Why an archive cannot be written when it would be longer than `largest`
// bytes (maxFileLength, or a lower limit that a test sets).
std::string tooLongReason(std::int64_t largest = maxFileLength);

// Whether writeArchive can make a file of the archive; fails with
// tooLongReason, which the caller puts after "Cannot save NAME: ".
Result<void> fitsInFile(const ArchiveStore& archive);

using tavrendel::ByteSink;

// The same bytes handed to sink in pieces of a fixed size, so that no copy
// of the whole file is held in memory; the store, its offsets included, is
// left as it is. False when the sink stopped it.
bool writeArchive(const ArchiveStore& archive, const ByteSink& sink);

} // namespace gxt

} // namespace tavrendel
