// Index and two-level bit-reverse tables and the group permutations of classes 1-6; included
// inside the class namespace after RealFftPlanCommon.inl. Counts are complex points.

std::uint8_t* realFftBuildBitReverseIndex (int complexOrder, std::uint8_t* position) noexcept
{
    auto* table = reinterpret_cast<std::int32_t*> (position);
    const int count = 1 << (complexOrder - 2);
    int reversed = 0;
    table[0] = 0;
    for (int i = 1; i < count; ++i)
    {
        int d = count / 2;
        while (d <= reversed)
        {
            reversed -= d;
            d /= 2;
        }
        reversed += d;
        table[i] = 2 * reversed;
    }
    table[count] = 0;
    return alignUp64 (table + count + 1);
}

std::uint8_t* realFftBuildTwoLevelBitReverse (int complexOrder, int groupBits, std::uint8_t* position) noexcept
{
    auto* coarse = reinterpret_cast<std::int32_t*> (position);
    const int count = 1 << (complexOrder - 2 * groupBits);
    int reversed = 0;
    coarse[0] = 0;
    for (int i = 1; i < count; ++i)
    {
        int d = count / 2;
        while (d <= reversed)
        {
            reversed -= d;
            d /= 2;
        }
        reversed += d;
        coarse[i] = reversed << groupBits;
    }
    return class0::realFftBuildBitReversePairs (2 * groupBits, reinterpret_cast<std::uint8_t*> (coarse + count));
}

namespace
{
/** A complex value as its eight raw bytes: the permutations move values and never look at them,
    and one 8-byte move per point is half the work of moving its two floats. */
using Point = std::uint64_t;

inline Point readPoint (const float* data, int point) noexcept
{
    Point p;
    __builtin_memcpy (&p, data + 2 * static_cast<long long> (point), sizeof p);
    return p;
}

inline void writePoint (float* data, int point, Point p) noexcept
{
    __builtin_memcpy (data + 2 * static_cast<long long> (point), &p, sizeof p);
}

/** The sixteen points of group g, entry 4t + u being lane u of quarter t. */
inline void readGroup (const float* data, int quarter, int g, Point* block) noexcept
{
    for (int t = 0; t < 4; ++t)
        for (int u = 0; u < 4; ++u)
            block[4 * t + u] = readPoint (data, t * quarter + 4 * g + u);
}

/** Writes a block read by readGroup into group g transposed, rows and columns in the order
    0, 2, 1, 3: destination quarter r, lane c takes entry 4 rev(c) + rev(r). */
inline void writeGroupTransposed (const Point* block, float* data, int quarter, int g) noexcept
{
    constexpr int reverse2[4] = { 0, 2, 1, 3 };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            writePoint (data, r * quarter + 4 * g + c, block[4 * reverse2[c] + reverse2[r]]);
}

/** Moves the 4 x 4 block of group `from` (rows = quarters) transposed, rows and columns in the
    order 0, 2, 1, 3, into group `to`. The block is read completely before it is written. */
void moveGroupBlock (const float* src, float* dst, int quarter, int from, int to) noexcept
{
    Point block[16];
    readGroup (src, quarter, from, block);
    writeGroupTransposed (block, dst, quarter, to);
}

void exchangeGroupBlocks (float* data, int quarter, int g, int p) noexcept
{
    Point first[16];
    Point second[16];
    readGroup (data, quarter, g, first);
    readGroup (data, quarter, p, second);
    writeGroupTransposed (first, data, quarter, p);
    writeGroupTransposed (second, data, quarter, g);
}

void swapComplex (float* data, int a, int b) noexcept
{
    const Point atA = readPoint (data, a);
    writePoint (data, a, readPoint (data, b));
    writePoint (data, b, atA);
}
} // namespace

void complexFftBitReverseInPlace (float* data, int complexPoints, const std::int32_t* indexTable) noexcept
{
    if (complexPoints == 8)
    {
        swapComplex (data, 1, 4);
        swapComplex (data, 3, 6);
        return;
    }
    const int quarter = complexPoints / 4;
    for (int g = complexPoints / 16 - 1; g >= 0; --g)
    {
        const int p = indexTable[g] / 8;
        if (p == g)
            moveGroupBlock (data, data, quarter, g, g);
        else if (p > g)
            exchangeGroupBlocks (data, quarter, g, p);
    }
}

void complexFftBitReverseCopy (const float* src, float* dst, int complexPoints, const std::int32_t* indexTable) noexcept
{
    if (complexPoints == 8)
    {
        static const int order8[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
        for (int i = 0; i < 8; ++i)
        {
            dst[2 * i] = src[2 * order8[i]];
            dst[2 * i + 1] = src[2 * order8[i] + 1];
        }
        return;
    }
    // Destination-sequential order: each destination line is written whole, in turn, and only the
    // reads scatter. Walking the source instead scatters the writes and costs a third more of the
    // whole transform at 2^15 points, where every array still fits the second-level cache.
    const int quarter = complexPoints / 4;
    const int groups = complexPoints / 16;
    for (int g = 0; g < groups; ++g)
        moveGroupBlock (src, dst, quarter, indexTable[g] / 8, g);
}
