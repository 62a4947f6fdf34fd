/*
 * Holds the file code that needs no system call of its own: moving mapped bytes, reading an input
 * to its end, wording failures about an input, moving a memory file, and replacing a file from a
 * byte string through the producer form of replaceFile.
 */
#include "files/Files.h"

#include <new>
#include <utility>

// What every system's files share, made of the calls that each system's
// implementation gives.
namespace tavrendel {

// The moved-from object keeps no mapping, so its destructor's release has nothing to unmap.
MappedBytes::MappedBytes(MappedBytes&& other) noexcept
    : at_(std::exchange(other.at_, nullptr))
    , size_(std::exchange(other.size_, 0))
{
}

MappedBytes& MappedBytes::operator=(MappedBytes&& other) noexcept
{
    if (this != &other) {
        release();
        at_ = std::exchange(other.at_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedBytes::~MappedBytes()
{
    release();
}

Result<std::size_t> InputFile::readFull(char* into, std::size_t count)
{
    std::size_t filled = 0;
    // One read may return fewer bytes than asked; a read of 0 means the file ended, and the count
    // returned then falls short of count.
    while (filled < count) {
        const Result<std::size_t> n = read(into + filled, count - filled);
        if (!n)
            return n;
        if (*n == 0)
            break;
        filled += *n;
    }
    return filled;
}

Result<void> InputFile::readRest(std::string& bytes, std::size_t limit)
try {
    const std::size_t start = bytes.size();
    // When the size hint exceeds what bytes holds, the budget is asked first and the string grows
    // once; a shortage or failed resize lands in the catch below as a failure.
    if (size() > start) {
        MemoryBudget().take(size());
        bytes.resize(size());
        const Result<std::size_t> filled = readFull(bytes.data() + start, bytes.size() - start);
        if (!filled)
            return filled.failure();
        // A short fill means the file ended before its hint, so the unused tail is cut and nothing
        // more is read.
        if (start + *filled < bytes.size()) {
            bytes.resize(start + *filled);
            return {};
        }
    }
    // The file may have grown past its hint, so reading goes on 64 KiB at a time until it ends or
    // bytes passes limit.
    while (bytes.size() <= limit) {
        char more[64 * 1024];
        const Result<std::size_t> n = read(more, sizeof more);
        if (!n)
            return n.failure();
        if (*n == 0)
            break;
        bytes.append(more, *n);
    }
    return {};
} catch (const std::bad_alloc& failure) {
    return Failure::ofSystem(outOfMemoryReason(failure));
}

std::string shownName(const std::string& fileName)
{
    return fileName == "-" ? "<stdin>" : fileName;
}

Failure cannotOpen(const std::string& shownName, const std::string& reason)
{
    return Failure::ofSystem("Cannot open " + shownName + ": " + reason);
}

Failure cannotRead(const std::string& fileName, const std::string& reason)
{
    if (fileName == "-")
        return Failure::ofSystem("Cannot read standard input: " + reason);
    return cannotOpen(fileName, reason);
}

Result<std::string> readFile(const std::string& fileName)
{
    try {
        Result<InputFile> file = InputFile::open(fileName);
        if (!file)
            return file.failure();
        std::string bytes;
        if (Result<void> read = file->readRest(bytes); !read)
            return read.failure();
        return bytes;
    } catch (const std::bad_alloc& failure) {
        return Failure::ofSystem(outOfMemoryReason(failure));
    }
}

MemoryFile& MemoryFile::operator=(MemoryFile&& other) noexcept
{
    if (this != &other) {
        // The old file moves into gone, whose destructor removes it at the end of this block.
        const MemoryFile gone(std::move(*this));
        handle_ = std::move(other.handle_);
        name_ = std::move(other.name_);
    }
    return *this;
}

Result<void> replaceFile(const std::string& fileName, std::string_view bytes)
{
    return replaceFile(fileName, [bytes](const ByteSink& sink) { return sink(bytes); });
}

} // namespace tavrendel
