#pragma once

#include <cstddef>

// Bytes in one block of memory of the C heap, not filled when made: a file
// read whole, or room for texts. The store keeps its texts in such blocks,
// and Load reads the file into one that the store then takes over, so that
// the texts are decoded where the file's bytes lay.
class ByteBlock {
public:
    ByteBlock() = default;
    // size bytes, not filled; throws std::bad_alloc when there is no memory.
    explicit ByteBlock(std::size_t size);
    ByteBlock(ByteBlock&& other) noexcept;
    ByteBlock& operator=(ByteBlock&& other) noexcept;
    ~ByteBlock();

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

    // Makes the block size bytes long, keeping its first bytes; the block
    // may move. A smaller block gives the rest back without copying.
    void resize(std::size_t size);

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};
