// Plan tables of classes 5 and 6 (both build the same bytes); included inside the class
// namespace after RealFftPlanCommon.inl and RealFftBitReverseGroups.inl. Twiddle records hold
// eight lanes of cosines, then eight of negated sines; split tables hold (cos-like, sin-like)
// pairs in the order k = 2, 1, 4, 3, ... in which the split steps load them.

namespace
{
/** (log2 span, radix) of each pass after the first radix-4 pass of 2^complexOrder points. */
int wholeTransformPasses (int complexOrder, int* spans, int* radices) noexcept
{
    int passes = 0;
    int done = 2;
    const bool odd = (complexOrder & 1) != 0;
    while (done < complexOrder)
    {
        const int rest = complexOrder - done;
        bool radix8 = false;
        if (rest == 3)
            radix8 = true;
        else if (rest <= 4)
            radix8 = done == 4 && odd;
        else if (done <= 2)
            radix8 = false;
        else if (complexOrder <= 11)
            radix8 = true;
        else
            radix8 = done == 4 && odd;
        spans[passes] = done;
        radices[passes] = radix8 ? 8 : 4;
        ++passes;
        done += radix8 ? 3 : 2;
    }
    return passes;
}

/** Split pairs of k = 1 .. count in the order 2, 1, 4, 3, ...: forward (0.5 cos, 0.5 - 0.5 sin)
    or (cos, -sin), cos and sin of 2 pi k / N read from the first quarter wave of the source. */
float* storeSplitPairs (float* out, const float* values, int sineOrder, int order, long long count, bool halved) noexcept
{
    const long long quarter = (1ll << order) / 4;
    const long long stride = 1ll << (sineOrder - order);
    for (long long j = 0; j < count; ++j)
    {
        const long long k = (j ^ 1) + 1;
        const float c = values[(quarter - k) * stride];
        const float s = values[k * stride];
        out[2 * j] = halved ? 0.5f * c : c;
        out[2 * j + 1] = halved ? static_cast<float> (0.5 - 0.5 * static_cast<double> (s)) : -s;
    }
    return out + 2 * count;
}

std::uint8_t* buildSplitTable (int order, const float* values, int sineOrder, std::uint8_t* position, bool forward) noexcept
{
    auto* out = reinterpret_cast<float*> (position);
    if (order < fft::realFftClassLimits[fftClass].twoLevelSplitOrder)
        return alignUp64 (storeSplitPairs (out, values, sineOrder, order, (1ll << order) / 4, forward));

    out = storeSplitPairs (out, values, sineOrder, order, 1024, false);
    const long long quarter = (1ll << order) / 4;
    const long long stride = 1ll << (sineOrder - order);
    for (long long c = 0; c < (1ll << order) / 4096; ++c)
    {
        *out++ = values[(quarter - 1024 * c) * stride];
        *out++ = -values[1024 * c * stride];
    }
    return alignUp64 (out);
}
} // namespace

std::uint8_t* realFftBuildTwiddleTable (int complexOrder, const float* values, int sineOrder,
                                        std::uint8_t* position) noexcept
{
    if (complexOrder <= 3)
        return position;
    int spans[16];
    int radices[16];
    const int passes = wholeTransformPasses (complexOrder, spans, radices);
    auto* out = reinterpret_cast<float*> (position);
    for (int pass = 0; pass < passes; ++pass)
    {
        const long long span = 1ll << spans[pass];
        const long long radix = radices[pass];
        const long long length = radix * span;
        const long long lanes = span == 4 ? 4 : 8;
        for (long long k0 = 0; k0 < span; k0 += lanes)
            for (long long p = 1; p < radix; ++p)
            {
                for (long long lane = 0; lane < lanes; ++lane)
                    out[lane] = sineSourceAt (values, sineOrder, p * (k0 + lane), length).c;
                for (long long lane = 0; lane < lanes; ++lane)
                    out[lanes + lane] = -sineSourceAt (values, sineOrder, p * (k0 + lane), length).s;
                out += 2 * lanes;
            }
    }
    return alignUp64 (position + 8 * (1ll << complexOrder));
}

std::uint8_t* realFftBuildForwardSplitTable (int order, const float* values, int sineOrder,
                                             std::uint8_t* position) noexcept
{
    return buildSplitTable (order, values, sineOrder, position, true);
}

std::uint8_t* realFftBuildInverseSplitTable (int order, const float* values, int sineOrder,
                                             std::uint8_t* position) noexcept
{
    return buildSplitTable (order, values, sineOrder, position, false);
}

namespace
{
std::uint8_t* buildInCacheBitReverse (int complexOrder, std::uint8_t* position) noexcept
{
    return realFftBuildBitReverseIndex (complexOrder, position);
}

int inCacheWorkBytes (int complexPoints) noexcept { return 8 * complexPoints; }

std::uint8_t* buildBlockedTables (RealFftSpec* spec, int complexOrder, const float* values, int sineOrder,
                                  std::uint8_t* position, std::uint8_t*) noexcept
{
    return realFftBuildLargeOrderTables (spec, complexOrder, values, sineOrder, position);
}

/** Columns of one strip of the column stage: every level gathers 64 columns of all its rows. */
constexpr int stripColumns = 64;

/** The column records of one level of 2^levelOrder points in 2^splitBits rows, in the order the
    column passes read them: per strip, per pass, per index i of the combined lower transforms,
    per block of 8 columns, per power p: 8 cosines of 2 pi p x / C, then their 8 negated sines,
    x = column + rowLength i, C the pass's transform length. The last pass of radix 4 keeps only
    the first half of the i and the powers 1 and 2; the pass derives the rest. */
void buildColumnTwiddles (int levelOrder, int splitBits, const float* values, int sineOrder, float* out) noexcept
{
    const long long points = 1ll << levelOrder;
    const long long rowLength = 1ll << (levelOrder - splitBits);
    const long long rows = 1ll << splitBits;
    for (long long strip = 0; strip < rowLength; strip += stripColumns)
    {
        long long combined = 1;
        for (int left = splitBits; left > 0;)
        {
            const int radixBits = (left == 2 || left == 4 || left == 6) ? 2 : 3;
            const long long radix = 1ll << radixBits;
            const bool lastRadix4 = left == 2;
            const long long indices = lastRadix4 ? combined / 2 : combined;
            const long long powers = lastRadix4 ? 2 : radix - 1;
            // Angle steps of 2 pi / points: C = points combined radix / rows.
            const long long step = rows / (combined * radix);
            for (long long i = 0; i < indices; ++i)
                for (long long block = 0; block < stripColumns; block += 8)
                    for (long long p = 1; p <= powers; ++p)
                    {
                        for (int lane = 0; lane < 8; ++lane)
                        {
                            const long long x = strip + block + lane + rowLength * i;
                            const auto w = sineSourceAt (values, sineOrder, p * step * x, points);
                            out[lane] = w.c;
                            out[8 + lane] = -w.s;
                        }
                        out += 16;
                    }
            combined *= radix;
            left -= radixBits;
        }
    }
}
} // namespace

std::uint8_t* realFftBuildLargeOrderTablesRecurse (RealFftSpec* spec, int levelOrder, const float* values,
                                                   int sineOrder, int depth, std::uint8_t* position) noexcept
{
    const int splitBits = fftSplitTable[fftClass][levelOrder];
    const int rest = levelOrder - splitBits;
    if (rest <= fft::realFftClassLimits[fftClass].recursionInLimit)
    {
        spec->twiddleTable = reinterpret_cast<const float*> (position);
        position = realFftBuildTwiddleTable (rest, values, sineOrder, position);
        spec->workBytes = up64 (8 * (1 << rest));
    }
    else
    {
        position = realFftBuildLargeOrderTablesRecurse (spec, rest, values, sineOrder, depth + 1, position);
    }

    spec->columnTwiddles[depth] = reinterpret_cast<const float*> (position);
    buildColumnTwiddles (levelOrder, splitBits, values, sineOrder, reinterpret_cast<float*> (position));
    spec->workBytes = largerOf (spec->workBytes, 8 * (1 << fftColumnBatchTable[fftClass][levelOrder]));
    // The level reserves more than its records take: 8 bytes for every other point.
    return position + 8 * (1ll << (levelOrder - 1));
}

std::uint8_t* realFftBuildLargeOrderTables (RealFftSpec* spec, int complexOrder, const float* values, int sineOrder,
                                            std::uint8_t* position) noexcept
{
    const auto& limits = fft::realFftClassLimits[fftClass];
    position = realFftBuildTwoLevelBitReverse (complexOrder, limits.bitReverseGroupBits, position);
    position = realFftBuildLargeOrderTablesRecurse (spec, complexOrder, values, sineOrder, 0, position);
    spec->workBytes = largerOf (spec->workBytes, limits.twoLevelWorkFloor);
    return position;
}
