#pragma once

#include <cstddef>
#include <vector>

namespace tmv
{
/** A bump allocator: nothing is freed singly; destruction frees every block. Message thread. */
class BlockArena
{
public:
    /** Every allocation starts on this boundary so that surface objects are properly aligned. */
    static constexpr std::size_t alignment = alignof (std::max_align_t);

    /** Allocates the first block of blockSize bytes. */
    explicit BlockArena (std::size_t blockSize);
    ~BlockArena();

    /** n bytes rounded up to the alignment: what one allocate (n) takes from a block. */
    static std::size_t footprint (std::size_t n) noexcept;

    /** n bytes from the current block, or from a new block of max (blockSize, n) bytes when the
        current one has too little left. nullptr when the heap refuses a block. */
    void* allocate (std::size_t n);

    std::size_t getBlockSize() const noexcept { return blockSize; }
    std::size_t getRemaining() const noexcept { return remaining; }
    std::size_t getBlockCount() const noexcept { return blocks.size(); }

private:
    bool addBlock();

    std::size_t blockSize;
    std::size_t remaining = 0;
    char* currentBlock = nullptr;
    std::vector<char*> blocks;

    BlockArena (const BlockArena&) = delete;
    BlockArena& operator= (const BlockArena&) = delete;
};
} // namespace tmv
