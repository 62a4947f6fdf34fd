#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tavrendel {

// The least work that reading or writing a file's bytes needs, for the
// floors of the figures that read or write files.
namespace bench {

// One read of the whole file into a buffer of its size, not filled before;
// null when the file cannot be read whole.
std::unique_ptr<char[]> readOnce(const std::string& file);

// The bytes, already in memory, written once to a new file in the file's
// folder, flushed, renamed over the file, and the folder flushed: what a
// replacement of a file needs at least. False when any step failed.
bool replaceOnce(const std::string& file, std::string_view bytes);

// What the machine charges for memory, in microseconds per 4 KiB page: the
// first touch of a fresh page (a fault, with whatever the system and a
// hypervisor under it add) and a copy of a page into memory already
// touched; -1 when not measured. The floors that read a file into a fresh
// buffer pay a fault for every 4 KiB of it, where the figures' large areas
// pay one for every 2 MiB (StoreMemory.h): where a first touch costs many
// copies, those floors grow with it and their ratios flatter.
struct PageCosts {
    double touch = -1, copy = -1;
};

// The quickest of a few rounds over 16 MiB.
PageCosts measurePageCosts();

} // namespace bench

} // namespace tavrendel
