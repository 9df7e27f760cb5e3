/*
 * Serves requests by advancing through large blocks. The next free byte is derived from blockSize
 * and remaining, so both must describe the current block.
 */
#include "stage/geometry/BlockArena.h"

#include <algorithm>
#include <new>

namespace tmv
{
BlockArena::BlockArena (std::size_t size)
    : blockSize (footprint (size))
{
    addBlock();
}

BlockArena::~BlockArena()
{
    for (auto* block : blocks)
        delete[] block;
}

std::size_t BlockArena::footprint (std::size_t n) noexcept
{
    return (n + alignment - 1) / alignment * alignment;
}

bool BlockArena::addBlock()
{
    // A zero-byte block still gets a distinct address, so an empty model has a valid arena.
    auto* block = new (std::nothrow) char[std::max<std::size_t> (blockSize, 1)];
    if (block == nullptr)
    {
        currentBlock = nullptr;
        remaining = 0;
        return false;
    }

    blocks.push_back (block);
    currentBlock = block;
    remaining = blockSize;
    return true;
}

void* BlockArena::allocate (std::size_t n)
{
    const auto needed = footprint (n);
    if (currentBlock == nullptr || remaining < needed)
    {
        // An oversized request raises blockSize for later blocks too, which keeps the offset below
        // correct. The unused tail of the old block is given up, but pointers into it stay valid.
        blockSize = std::max (blockSize, needed);
        if (! addBlock())
            return nullptr;
    }

    auto* result = currentBlock + (blockSize - remaining);
    remaining -= needed;
    return result;
}
} // namespace tmv
