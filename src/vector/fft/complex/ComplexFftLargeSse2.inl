// Class-0 blocked large-order complex transform: bit reversal by swap pairs, then either
// 1024-point sub-blocks joined by radix-2 block-twiddle stages, or a split into chunks finished
// by column transforms four columns at a time through the work buffer. No pass runs on more
// than 1024 points. Included inside the class-0 namespace after ComplexFftPassesSse2.inl.

namespace
{
constexpr int subBlockPoints = 1024;
constexpr int joinColumnGroup = 128;

template <bool inverse>
void classPasses (float* data, int points, const float* twiddles) noexcept
{
    runPasses<inverse> (data, points, twiddles);
}

template <bool inverse>
void blockTwiddleJoin (float* data, int length, int subLength, const float* table) noexcept
{
    for (int blocks = length / subLength; blocks >= 2; blocks /= 2, subLength *= 2)
    {
        const int half = subLength / 2;
        const int tableStep = blocks / 2;
        for (int g = 0; g < subLength / (2 * joinColumnGroup); ++g)
            for (int pair = 0; pair < blocks / 2; ++pair)
            {
                float* first = data + 2 * static_cast<std::int64_t> (2 * pair) * subLength;
                float* second = first + 2 * static_cast<std::int64_t> (subLength);
                for (int upper = 0; upper < 2; ++upper)
                    for (int j = joinColumnGroup * g; j < joinColumnGroup * (g + 1); ++j)
                    {
                        const float* w = table + 2 * static_cast<std::int64_t> (j) * tableStep;
                        const int k = j + upper * half;
                        Point q = times<inverse> (load (second, k), w[0], w[1]);
                        if (upper != 0)
                            q = turn<inverse> (q);
                        const Point a = load (first, k);
                        store (first, k, plus (a, q));
                        store (second, k, minus (a, q));
                    }
            }
    }
}

/** Transform of 2^11 or 2^12 bit-reversed points: 1024-point sub-blocks, then the joins. */
template <bool inverse>
void joinedSubBlocks (const RealFftSpec* spec, float* data, int points) noexcept
{
    const bool scaled = (inverse ? spec->scaleInverse : spec->scaleForward) != 0;
    for (int b = points / subBlockPoints - 1; b >= 0; --b)
    {
        float* block = data + 2 * b * subBlockPoints;
        classPasses<inverse> (block, subBlockPoints, spec->twiddleTable);
        if (scaled)
            realFftScale (spec->scale, block, 2 * subBlockPoints);
    }
    blockTwiddleJoin<inverse> (data, points, subBlockPoints, spec->blockTwiddleTable);
}

template <bool inverse>
__attribute__ ((noinline)) void splitLevel (const RealFftSpec* spec, float* data, int levelOrder, int depth, float* work) noexcept
{
    const int splitBits = fftSplitTable[0][levelOrder];
    const int chunkOrder = levelOrder - splitBits;
    const int chunkPoints = 1 << chunkOrder;
    const int count = 1 << splitBits;
    const bool scaled = (inverse ? spec->scaleInverse : spec->scaleForward) != 0;

    for (int h = 0; h < count; ++h)
    {
        float* chunk = data + 2 * static_cast<std::int64_t> (h) * chunkPoints;
        if (chunkOrder <= 10)
        {
            classPasses<inverse> (chunk, chunkPoints, spec->twiddleTable);
            if (scaled)
                realFftScale (spec->scale, chunk, 2 * chunkPoints);
        }
        else if (fftSplitTable[0][chunkOrder] != 0)
        {
            splitLevel<inverse> (spec, chunk, chunkOrder, depth + 1, work);
        }
        else
        {
            joinedSubBlocks<inverse> (spec, chunk, chunkPoints);
        }
    }

    // A plan holds the tables of three depths; no order goes deeper.
    const int tableDepth = depth < 2 ? depth : 2;
    const float* entry = spec->columnTwiddles[tableDepth];
    const float* columnPassTwiddles = spec->firstFactorTwiddles[tableDepth];
    for (int g = 0; g < chunkPoints / 4; ++g)
    {
        for (int h = 0; h < count; ++h, entry += 8)
        {
            const float* chunk = data + 2 * static_cast<std::int64_t> (h) * chunkPoints;
            for (int i = 0; i < 4; ++i)
                store (work, i * count + h, times<inverse> (load (chunk, 4 * g + i), entry[2 * i], entry[2 * i + 1]));
        }
        for (int i = 0; i < 4; ++i)
            classPasses<inverse> (work + 2 * i * count, count, columnPassTwiddles);
        for (int h = 0; h < count; ++h)
        {
            float* chunk = data + 2 * static_cast<std::int64_t> (h) * chunkPoints;
            for (int i = 0; i < 4; ++i)
                store (chunk, 4 * g + i, load (work, i * count + h));
        }
    }
}

template <bool inverse>
void largeDriver (const RealFftSpec* spec, const float* src, float* dst, int complexOrder, float* work) noexcept
{
    const int points = 1 << complexOrder;
    if (src == dst)
        complexFftBitReverseInPlace (dst, points, spec->bitReverseTable);
    else
        complexFftBitReverseCopy (src, dst, points, spec->bitReverseTable);

    if (fftSplitTable[0][complexOrder] != 0)
        splitLevel<inverse> (spec, dst, complexOrder, 0, work);
    else
        joinedSubBlocks<inverse> (spec, dst, points);
}
} // namespace

void complexFftForwardLarge (const RealFftSpec* spec, const float* src, float* dst, int complexOrder, float* work) noexcept
{
    largeDriver<false> (spec, src, dst, complexOrder, work);
}

void complexFftInverseLarge (const RealFftSpec* spec, const float* src, float* dst, int complexOrder, float* work) noexcept
{
    largeDriver<true> (spec, src, dst, complexOrder, work);
}

void complexFftForwardLargeRecurse (const RealFftSpec* spec, float* data, int levelOrder, int depth, float* work) noexcept
{
    splitLevel<false> (spec, data, levelOrder, depth, work);
}

void complexFftInverseLargeRecurse (const RealFftSpec* spec, float* data, int levelOrder, int depth, float* work) noexcept
{
    splitLevel<true> (spec, data, levelOrder, depth, work);
}

void complexFftForwardBlockTwiddle (float* data, int length, int subLength, const float* table) noexcept
{
    blockTwiddleJoin<false> (data, length, subLength, table);
}

void complexFftInverseBlockTwiddle (float* data, int length, int subLength, const float* table) noexcept
{
    blockTwiddleJoin<true> (data, length, subLength, table);
}
