#include "archive/ByteBlock.h"

#include <cstdlib>
#include <new>
#include <utility>

ByteBlock::ByteBlock(std::size_t size) : data_(static_cast<char*>(std::malloc(size > 0 ? size : 1))), size_(size)
{
    if (!data_)
        throw std::bad_alloc();
}

ByteBlock::ByteBlock(ByteBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , size_(std::exchange(other.size_, 0))
{
}

ByteBlock& ByteBlock::operator=(ByteBlock&& other) noexcept
{
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

ByteBlock::~ByteBlock()
{
    std::free(data_);
}

void ByteBlock::resize(std::size_t size)
{
    // glibc shrinks a block in place: a block of its own mapping is
    // remapped smaller, one of the heap is split and its rest freed.
    char* const moved = static_cast<char*>(std::realloc(data_, size > 0 ? size : 1));
    if (!moved)
        throw std::bad_alloc();
    data_ = moved;
    size_ = size;
}
