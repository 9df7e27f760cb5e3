// Blocked large-order complex transform of the classes with group-split passes (runs of 4 points
// in classes 1-4, of 8 in classes 5 and 6): bit reversal (index table, copy, block copy, or the
// two-level block permutation), row transforms by the class's passes or by a deeper level, then
// the column stage in batches through the work buffer. Included inside the class namespace after
// the class's passes and permutations; fftClass selects the class's shape tables.

namespace
{
/** Bytes of one piece of the out-of-place copy: keeps each count within 32 bits. */
constexpr std::int64_t largeCopyPieceBytes = 0x800000;

/** Classes 2-6: the complex order from which an out-of-place two-level reversal copies src to dst
    first (in pieces of that many values) and permutes in place; below it each group of dst is
    permuted straight from src. 0 (class 1): always copy first. */
constexpr int copyFirstComplexOrder = fftClass == 2 ? 22 : (fftClass == 3 ? 19 : (fftClass == 1 ? 0 : 23));

template <bool inverse>
void runRowPasses (float* row, std::int64_t points, const float* twiddles, float* work) noexcept
{
    if (inverse)
        complexFftInversePasses (row, static_cast<std::uint64_t> (points), twiddles, work, 0);
    else
        complexFftForwardPasses (row, static_cast<std::uint64_t> (points), twiddles, work, 0);
}

template <bool inverse>
__attribute__ ((noinline)) void largeLevel (const RealFftSpec* spec, float* data, int levelOrder, int depth, float* work) noexcept
{
    const auto& limits = fft::realFftClassLimits[fftClass];
    const int splitBits = fftSplitTable[fftClass][levelOrder];
    const int rowOrder = levelOrder - splitBits;
    const std::int64_t rowPoints = std::int64_t { 1 } << rowOrder;
    const int rows = 1 << splitBits;
    const bool scaled = (inverse ? spec->scaleInverse : spec->scaleForward) != 0;

    for (int r = 0; r < rows; ++r)
    {
        float* row = data + 2 * rowPoints * r;
        if (rowOrder > limits.recursionInLimit)
        {
            largeLevel<inverse> (spec, row, rowOrder, depth + 1, work);
        }
        else
        {
            runRowPasses<inverse> (row, rowPoints, spec->twiddleTable, work);
            if (scaled)
                realFftScale (spec->scale, row, static_cast<std::int32_t> (2 * rowPoints));
        }
    }

    const int batchColumns = 1 << (fftColumnBatchTable[fftClass][levelOrder] - splitBits);
    // A plan holds the tables of three depths; no order goes deeper.
    const float* twiddles = spec->columnTwiddles[depth < 2 ? depth : 2];
    for (std::int64_t first = 0; first < rowPoints; first += batchColumns)
    {
        complexFftGatherColumns (data + 2 * first, work, rowPoints, rows, batchColumns);
        std::int64_t span = batchColumns;
        std::int64_t groups = rows;
        for (int done = 0; done < splitBits;)
        {
            const int left = splitBits - done;
            if (left == 2 || left == 4 || left == 6)
            {
                groups /= 4;
                if (inverse)
                    complexFftInverseColumnRadix4 (work, work, span, groups, twiddles);
                else
                    complexFftForwardColumnRadix4 (work, work, span, groups, twiddles);
                twiddles += 2 * (groups == 1 ? span : 3 * span);
                span *= 4;
                done += 2;
            }
            else
            {
                groups /= 8;
                if (inverse)
                    complexFftInverseColumnRadix8 (work, work, span, groups, twiddles);
                else
                    complexFftForwardColumnRadix8 (work, work, span, groups, twiddles);
                twiddles += 2 * 7 * span;
                span *= 8;
                done += 3;
            }
        }
        complexFftScatterColumns (data + 2 * first, work, rowPoints, rows, batchColumns, depth == 0 ? 1 : 0);
    }
}

/** In-place bit reversal through the two-level table, one block and its partner at a time. */
void twoLevelBitReverse (float* data, std::int64_t points, const std::int32_t* table, float* work) noexcept
{
    const int groupBits = fft::realFftClassLimits[fftClass].bitReverseGroupBits;
    const int side = 1 << groupBits;
    const int blockPoints = side * side;
    const std::int64_t middles = points / blockPoints;
    const std::int64_t stride = points / side;
    const std::int32_t* swapTable = table + middles;
    float* second = work + 2 * blockPoints;
    for (std::int64_t b = 0; b < middles; ++b)
    {
        const std::int64_t q = static_cast<std::int64_t> (side) * b;
        const std::int64_t p = table[b];
        if (p < q)
            continue;
        complexFftGatherColumns (data + 2 * q, work, stride, side, side);
        complexFftBitReverseBlock (work, blockPoints, swapTable);
        if (p > q)
        {
            complexFftGatherColumns (data + 2 * p, second, stride, side, side);
            complexFftBitReverseBlock (second, blockPoints, swapTable);
            complexFftScatterColumns (data + 2 * p, work, stride, side, side, 0);
            complexFftScatterColumns (data + 2 * q, second, stride, side, side, 0);
        }
        else
        {
            complexFftScatterColumns (data + 2 * q, work, stride, side, side, 0);
        }
    }
}

/** Out-of-place bit reversal through the two-level table: every group of dst is its partner
    group of src, gathered, permuted and scattered; src is only read. */
void twoLevelBitReverseCopy (const float* src, float* dst, std::int64_t points, const std::int32_t* table, float* work) noexcept
{
    const int groupBits = fft::realFftClassLimits[fftClass].bitReverseGroupBits;
    const int side = 1 << groupBits;
    const int blockPoints = side * side;
    const std::int64_t middles = points / blockPoints;
    const std::int64_t stride = points / side;
    const std::int32_t* swapTable = table + middles;
    for (std::int64_t b = 0; b < middles; ++b)
    {
        complexFftGatherColumns (src + 2 * static_cast<std::int64_t> (table[b]), work, stride, side, side);
        complexFftBitReverseBlock (work, blockPoints, swapTable);
        complexFftScatterColumns (dst + 2 * static_cast<std::int64_t> (side) * b, work, stride, side, side, 0);
    }
}

template <bool inverse>
void largeDriver (const RealFftSpec* spec, const float* src, float* dst, int complexOrder, float* work) noexcept
{
    const auto& limits = fft::realFftClassLimits[fftClass];
    const std::int64_t points = std::int64_t { 1 } << complexOrder;
    const int firstBlockedComplexOrder = limits.lastInCacheOrder;
    if (complexOrder < limits.twoLevelBitReverseComplexOrder)
    {
        const int count = static_cast<int> (points);
        if (src == dst)
        {
            complexFftBitReverseInPlace (dst, count, spec->bitReverseTable);
        }
        else if (complexOrder == firstBlockedComplexOrder && fftClass != 3)
        {
            complexFftBitReverseCopy (src, dst, count, spec->bitReverseTable);
        }
        else
        {
            // The status is not needed: the pointers are the caller's, tested, and 8 * points is positive.
            fftBlockCopy (src, dst, static_cast<std::int32_t> (8 * points));
            complexFftBitReverseInPlace (dst, count, spec->bitReverseTable);
        }
    }
    else
    {
        if (src != dst && complexOrder < copyFirstComplexOrder)
        {
            twoLevelBitReverseCopy (src, dst, points, spec->bitReverseTable, work);
        }
        else
        {
            if (src != dst)
            {
                // The last piece is shorter when the array is not a whole number of pieces (class 3 from 2 MiB).
                const std::int64_t pieceBytes = copyFirstComplexOrder > 0 ? std::int64_t { 8 } << copyFirstComplexOrder : largeCopyPieceBytes;
                const std::int64_t pieceFloats = pieceBytes / 4;
                for (std::int64_t k = 0; k * pieceFloats < 2 * points; ++k)
                {
                    const std::int64_t left = 8 * points - k * pieceBytes;
                    const std::int64_t bytes = left < pieceBytes ? left : pieceBytes;
                    fftBlockCopy (src + k * pieceFloats, dst + k * pieceFloats, static_cast<std::int32_t> (bytes));
                }
            }
            twoLevelBitReverse (dst, points, spec->bitReverseTable, work);
        }
    }
    largeLevel<inverse> (spec, dst, complexOrder, 0, work);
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
    largeLevel<false> (spec, data, levelOrder, depth, work);
}

void complexFftInverseLargeRecurse (const RealFftSpec* spec, float* data, int levelOrder, int depth, float* work) noexcept
{
    largeLevel<true> (spec, data, levelOrder, depth, work);
}
