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
/** Moves the 4 x 4 block of group `from` (rows = quarters) transposed, rows and columns in the
    order 0, 2, 1, 3, into group `to`. The block is read completely before it is written. */
void moveGroupBlock (const float* src, float* dst, int quarter, int from, int to) noexcept
{
    static const int reverse2[4] = { 0, 2, 1, 3 };
    float block[32];
    for (int t = 0; t < 4; ++t)
        for (int u = 0; u < 4; ++u)
        {
            const int point = t * quarter + 4 * from + u;
            block[8 * t + 2 * u] = src[2 * point];
            block[8 * t + 2 * u + 1] = src[2 * point + 1];
        }
    for (int t = 0; t < 4; ++t)
        for (int u = 0; u < 4; ++u)
        {
            const int point = reverse2[u] * quarter + 4 * to + reverse2[t];
            dst[2 * point] = block[8 * t + 2 * u];
            dst[2 * point + 1] = block[8 * t + 2 * u + 1];
        }
}

void exchangeGroupBlocks (float* data, int quarter, int g, int p) noexcept
{
    static const int reverse2[4] = { 0, 2, 1, 3 };
    float first[32];
    float second[32];
    for (int t = 0; t < 4; ++t)
        for (int u = 0; u < 4; ++u)
        {
            const int pointG = t * quarter + 4 * g + u;
            const int pointP = t * quarter + 4 * p + u;
            first[8 * t + 2 * u] = data[2 * pointG];
            first[8 * t + 2 * u + 1] = data[2 * pointG + 1];
            second[8 * t + 2 * u] = data[2 * pointP];
            second[8 * t + 2 * u + 1] = data[2 * pointP + 1];
        }
    for (int t = 0; t < 4; ++t)
        for (int u = 0; u < 4; ++u)
        {
            const int toP = reverse2[u] * quarter + 4 * p + reverse2[t];
            const int toG = reverse2[u] * quarter + 4 * g + reverse2[t];
            data[2 * toP] = first[8 * t + 2 * u];
            data[2 * toP + 1] = first[8 * t + 2 * u + 1];
            data[2 * toG] = second[8 * t + 2 * u];
            data[2 * toG + 1] = second[8 * t + 2 * u + 1];
        }
}

void swapComplex (float* data, int a, int b) noexcept
{
    const float re = data[2 * a];
    const float im = data[2 * a + 1];
    data[2 * a] = data[2 * b];
    data[2 * a + 1] = data[2 * b + 1];
    data[2 * b] = re;
    data[2 * b + 1] = im;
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
    const int quarter = complexPoints / 4;
    const int groups = complexPoints / 16;
    if (complexPoints < 65536)
    {
        for (int g = groups - 1; g >= 0; --g)
            moveGroupBlock (src, dst, quarter, g, indexTable[g] / 8);
    }
    else
    {
        // Destination-sequential order keeps the writes streaming for arrays of 512 KiB and more,
        // where the scattered writes of the other order cost twice the in-place permutation.
        for (int g = 0; g < groups; ++g)
            moveGroupBlock (src, dst, quarter, indexTable[g] / 8, g);
    }
}
