// Plan tables of classes 1-4; included inside the class namespace after RealFftPlanCommon.inl and
// RealFftBitReverseGroups.inl. fftClass selects the class's pass plan, split-table layout and
// shape constants. Records hold four lanes of cosines, then four of negated sines.

namespace
{
/** Radix of each pass after the first radix-4 pass of a whole transform of 2^complexOrder points. */
int wholeTransformPassRadices (int complexOrder, int* radices) noexcept
{
    int passes = 0;
    int done = 2;
    while (done < complexOrder)
    {
        const int rest = complexOrder - done;
        bool radix8 = rest % 3 == 0;
        if (fftClass == 1)
        {
            const bool listed = complexOrder == 7 || complexOrder == 10 || complexOrder == 11 || complexOrder == 13
                                || complexOrder == 14;
            radix8 = rest == 3 || (rest > 4 && done > 2) || (done == 2 && listed);
        }
        radices[passes++] = radix8 ? 8 : 4;
        done += radix8 ? 3 : 2;
    }
    return passes;
}

/** Classes 2-4 store every zero of their tables as +0 (a negated source entry is 0 minus it);
    class 1 keeps the negated zeros its tables have always held. */
float tableValue (float value) noexcept
{
    if (fftClass != 1 && value == 0.0f)
        return 0.0f;
    return value;
}

/** Stores W_length^k = (cos, -sin) as two floats. */
float* storeTablePair (float* out, const float* values, int sineOrder, long long k, long long length) noexcept
{
    const auto w = sineSourceAt (values, sineOrder, k, length);
    out[0] = tableValue (w.c);
    out[1] = tableValue (-w.s);
    return out + 2;
}

float* storeRecord (float* out, const float* values, int sineOrder, const long long* exponents, long long length) noexcept
{
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = tableValue (sineSourceAt (values, sineOrder, exponents[lane], length).c);
    for (int lane = 0; lane < 4; ++lane)
        out[4 + lane] = tableValue (-sineSourceAt (values, sineOrder, exponents[lane], length).s);
    return out + 8;
}

/** Split-step coefficients of k = 4g+1 .. 4g+4 in the order k = 4g+2, 4g+1, 4g+4, 4g+3: classes 1
    and 3 as four real parts then four imaginary parts per group, classes 2 and 4 as pairs. */
float* storeSplitGroups (float* out, const float* values, int sineOrder, long long n, int groups, bool forward) noexcept
{
    static const int laneOffset[4] = { 2, 1, 4, 3 };
    const bool quadSplit = fftClass == 1 || fftClass == 3;
    for (int g = 0; g < groups; ++g)
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            const auto w = sineSourceAt (values, sineOrder, 4ll * g + laneOffset[lane], n);
            const float re = forward ? 0.5f * w.c : w.c;
            const float im = forward ? static_cast<float> (0.5 - 0.5 * static_cast<double> (w.s)) : -w.s;
            out[quadSplit ? lane : 2 * lane] = tableValue (re);
            out[quadSplit ? 4 + lane : 2 * lane + 1] = tableValue (im);
        }
        out += 8;
    }
    return out;
}

std::uint8_t* buildTwoLevelSplitTable (int order, const float* values, int sineOrder, std::uint8_t* position) noexcept
{
    const long long n = 1ll << order;
    auto* out = storeSplitGroups (reinterpret_cast<float*> (position), values, sineOrder, n, 256, false);
    for (long long c = 0; c < n / 4096; ++c)
        out = storeTablePair (out, values, sineOrder, 1024 * c, n);
    return alignUp64 (out);
}

/** Column twiddle records of one level of the blocked form (see the builder below). */
void buildColumnTwiddles (int complexOrder, int splitBits, int batchOrder, const float* values, int sineOrder,
                          float* out) noexcept
{
    const long long points = 1ll << complexOrder;
    const long long factor = 1ll << splitBits;
    const long long rest = 1ll << (complexOrder - splitBits);
    const long long batch = 1ll << (batchOrder - splitBits);

    for (long long start = 0; start < rest; start += batch)
    {
        long long before = 1;
        int bitsLeft = splitBits;
        while (bitsLeft > 0)
        {
            const int radixBits = (bitsLeft == 2 || bitsLeft == 4 || bitsLeft == 6) ? 2 : 3;
            const long long radix = 1ll << radixBits;
            const bool lastRadix4 = bitsLeft == 2;
            const long long qCount = lastRadix4 ? before / 2 : before;
            const long long rCount = lastRadix4 ? 2 : radix - 1;
            const long long stride = factor / (before * radix);
            for (long long q = 0; q < qCount; ++q)
                for (long long g = 0; g < batch / 4; ++g)
                    for (long long r = 1; r <= rCount; ++r)
                    {
                        long long exponents[4];
                        for (int lane = 0; lane < 4; ++lane)
                            exponents[lane] = r * stride * (start + 4 * g + lane + rest * q);
                        out = storeRecord (out, values, sineOrder, exponents, points);
                    }
            before *= radix;
            bitsLeft -= radixBits;
        }
    }
}

std::uint8_t* buildLargeOrderLevel (RealFftSpec* spec, int complexOrder, const float* values, int sineOrder,
                                    int depth, std::uint8_t* position) noexcept;
} // namespace

std::uint8_t* realFftBuildTwiddleTable (int complexOrder, const float* values, int sineOrder,
                                        std::uint8_t* position) noexcept
{
    int radices[16];
    const int passes = wholeTransformPassRadices (complexOrder, radices);
    auto* out = reinterpret_cast<float*> (position);
    long long span = 4;
    for (int pass = 0; pass < passes; ++pass)
    {
        const long long radix = radices[pass];
        span *= radix;
        const long long butterflies = span / radix;
        for (long long j0 = 0; j0 < butterflies; j0 += 4)
            for (long long r = 1; r < radix; ++r)
            {
                const long long exponents[4] = { r * j0, r * (j0 + 1), r * (j0 + 2), r * (j0 + 3) };
                out = storeRecord (out, values, sineOrder, exponents, span);
            }
    }
    return alignUp64 (out);
}

std::uint8_t* realFftBuildForwardSplitTable (int order, const float* values, int sineOrder,
                                             std::uint8_t* position) noexcept
{
    if (order >= fft::realFftClassLimits[fftClass].twoLevelSplitOrder)
        return buildTwoLevelSplitTable (order, values, sineOrder, position);
    const long long n = 1ll << order;
    return alignUp64 (storeSplitGroups (reinterpret_cast<float*> (position), values, sineOrder, n,
                                        static_cast<int> (n / 16), true));
}

std::uint8_t* realFftBuildInverseSplitTable (int order, const float* values, int sineOrder,
                                             std::uint8_t* position) noexcept
{
    if (order >= fft::realFftClassLimits[fftClass].twoLevelSplitOrder)
        return buildTwoLevelSplitTable (order, values, sineOrder, position);
    const long long n = 1ll << order;
    return alignUp64 (storeSplitGroups (reinterpret_cast<float*> (position), values, sineOrder, n,
                                        static_cast<int> (n / 16), false));
}

namespace
{
std::uint8_t* buildLargeOrderLevel (RealFftSpec* spec, int complexOrder, const float* values, int sineOrder,
                                    int depth, std::uint8_t* position) noexcept
{
    const auto& limits = fft::realFftClassLimits[fftClass];
    const int splitBits = fftSplitTable[fftClass][complexOrder];
    const int rest = complexOrder - splitBits;
    if (rest <= limits.recursionInLimit)
    {
        spec->twiddleTable = reinterpret_cast<const float*> (position);
        position = realFftBuildTwiddleTable (rest, values, sineOrder, position);
        spec->workBytes = up64 (8 * (1 << rest));
    }
    else
    {
        position = buildLargeOrderLevel (spec, rest, values, sineOrder, depth + 1, position);
    }

    spec->columnTwiddles[depth] = reinterpret_cast<const float*> (position);
    buildColumnTwiddles (complexOrder, splitBits, fftColumnBatchTable[fftClass][complexOrder], values, sineOrder,
                         reinterpret_cast<float*> (position));
    spec->workBytes = largerOf (spec->workBytes, 8 * (1 << fftColumnBatchTable[fftClass][complexOrder]));
    return position + 8 * (1ll << (complexOrder - 1));
}
} // namespace

std::uint8_t* realFftBuildLargeOrderTables (RealFftSpec* spec, int complexOrder, const float* values, int sineOrder,
                                            std::uint8_t* position) noexcept
{
    const auto& limits = fft::realFftClassLimits[fftClass];
    if (complexOrder < limits.twoLevelBitReverseComplexOrder)
        position = realFftBuildBitReverseIndex (complexOrder, position);
    else
        position = realFftBuildTwoLevelBitReverse (complexOrder, limits.bitReverseGroupBits, position);

    position = buildLargeOrderLevel (spec, complexOrder, values, sineOrder, 0, position);
    if (complexOrder >= limits.twoLevelBitReverseComplexOrder)
        spec->workBytes = largerOf (spec->workBytes, limits.twoLevelWorkFloor);
    return position;
}

namespace
{
std::uint8_t* buildInCacheBitReverse (int complexOrder, std::uint8_t* position) noexcept
{
    return realFftBuildBitReverseIndex (complexOrder, position);
}

int inCacheWorkBytes (int complexPoints) noexcept { return up64 (8 * complexPoints); }

std::uint8_t* buildBlockedTables (RealFftSpec* spec, int complexOrder, const float* values, int sineOrder,
                                  std::uint8_t* position, std::uint8_t*) noexcept
{
    return realFftBuildLargeOrderTables (spec, complexOrder, values, sineOrder, position);
}
} // namespace
