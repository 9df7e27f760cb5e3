// Bit reversal of one block of complex points in place through a swap-pair table (entries 4k
// name point 2k: the pairs, a 0, the self-reversed k from the back, a final 0). Included inside
// the class namespace; classes 1-4 with their bit-reverse tables, 5 and 6 with their column
// machinery. The index of a point splits into a top bit, the middle bits and a bottom bit: each
// pair exchanges eight points at once, each self-reversed k swaps points 2k + 1 and half + 2k.

namespace
{
/** Two adjacent complex points. */
typedef float BlockPointPair __attribute__ ((vector_size (16), aligned (16)));

/** (x0, x1, y0, y1) and (x2, x3, y2, y3): the first and the second point of each of two pairs.
    GCC and Clang name their two-vector shuffles differently (the fuzz build is Clang's). */
inline BlockPointPair firstPointsOf (BlockPointPair x, BlockPointPair y) noexcept
{
#if defined(__clang__)
    return __builtin_shufflevector (x, y, 0, 1, 4, 5);
#else
    typedef int Lanes __attribute__ ((vector_size (16)));
    return __builtin_shuffle (x, y, Lanes { 0, 1, 4, 5 });
#endif
}

inline BlockPointPair secondPointsOf (BlockPointPair x, BlockPointPair y) noexcept
{
#if defined(__clang__)
    return __builtin_shufflevector (x, y, 2, 3, 6, 7);
#else
    typedef int Lanes __attribute__ ((vector_size (16)));
    return __builtin_shuffle (x, y, Lanes { 2, 3, 6, 7 });
#endif
}

/** One complex point moved as a 64-bit word or as two 32-bit words; both give the same bits. */
template <bool wholeWords>
struct BlockPointMover
{
    static void swap (float* block, int a, int b) noexcept
    {
        if (wholeWords)
        {
            std::uint64_t x, y;
            __builtin_memcpy (&x, block + 2 * a, 8);
            __builtin_memcpy (&y, block + 2 * b, 8);
            __builtin_memcpy (block + 2 * a, &y, 8);
            __builtin_memcpy (block + 2 * b, &x, 8);
        }
        else
        {
            for (int part = 0; part < 2; ++part)
            {
                std::uint32_t x, y;
                __builtin_memcpy (&x, block + 2 * a + part, 4);
                __builtin_memcpy (&y, block + 2 * b + part, 4);
                __builtin_memcpy (block + 2 * a + part, &y, 4);
                __builtin_memcpy (block + 2 * b + part, &x, 4);
            }
        }
    }
};

template <bool wholeWords>
void reverseBlockByPoints (float* block, int half, const std::int32_t* pairTable) noexcept
{
    using Mover = BlockPointMover<wholeWords>;
    const std::int32_t* entry = pairTable;
    for (; *entry != 0; entry += 2)
    {
        const int a = entry[0] / 2;
        const int b = entry[1] / 2;
        Mover::swap (block, a, b);
        Mover::swap (block, a + 1, half + b);
        Mover::swap (block, half + a, b + 1);
        Mover::swap (block, half + a + 1, half + b + 1);
    }
    // The 0 that ends the pairs stands for the self-reversed index 0.
    Mover::swap (block, 1, half);
    for (++entry; *entry != 0; ++entry)
    {
        const int a = *entry / 2;
        Mover::swap (block, a + 1, half + a);
    }
}

/** Points 2k and 2k + 1 as one 16-byte unit: each exchange is a 2 x 2 transpose of such units. */
void reverseBlockByPairs (float* block, int half, const std::int32_t* pairTable) noexcept
{
    auto* pairs = reinterpret_cast<BlockPointPair*> (block);
    const int upper = half / 2;
    const std::int32_t* entry = pairTable;
    for (; *entry != 0; entry += 2)
    {
        const int a = entry[0] / 4;
        const int b = entry[1] / 4;
        const BlockPointPair pa = pairs[a], pha = pairs[upper + a], pb = pairs[b], phb = pairs[upper + b];
        pairs[a] = firstPointsOf (pb, phb);
        pairs[upper + a] = secondPointsOf (pb, phb);
        pairs[b] = firstPointsOf (pa, pha);
        pairs[upper + b] = secondPointsOf (pa, pha);
    }
    for (int a = 0;;)
    {
        const BlockPointPair pa = pairs[a], pha = pairs[upper + a];
        pairs[a] = firstPointsOf (pa, pha);
        pairs[upper + a] = secondPointsOf (pa, pha);
        ++entry;
        if (*entry == 0)
            break;
        a = *entry / 4;
    }
}
} // namespace

void complexFftBitReverseBlock (float* block, int count, const std::int32_t* pairTable) noexcept
{
    if (count < 4)
        return;
    const int half = count / 2;
    const auto address = reinterpret_cast<std::uintptr_t> (block);
    if ((address & 15) == 0)
        reverseBlockByPairs (block, half, pairTable);
    else if ((address & 7) == 0)
        reverseBlockByPoints<true> (block, half, pairTable);
    else
        reverseBlockByPoints<false> (block, half, pairTable);
}
