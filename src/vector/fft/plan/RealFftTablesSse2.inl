// Class-0 plan tables; included inside the class namespace after RealFftPlanCommon.inl and
// RealFftBitReversePairs.inl. Twiddles W_L^k are stored as cos(2 pi k / L), -sin(2 pi k / L).

std::uint8_t* realFftBuildTwiddleTable (int complexOrder, const float* values, int sineOrder,
                                        std::uint8_t* position) noexcept
{
    const long long points = 1ll << complexOrder;
    auto* out = reinterpret_cast<float*> (position);
    for (long long j = 0; j <= points / 4; ++j)
    {
        out = storeTwiddle (out, values, sineOrder, j, points);
        out = storeTwiddle (out, values, sineOrder, 2 * j, points);
        out = storeTwiddle (out, values, sineOrder, 3 * j, points);
    }
    return alignUp64 (out);
}

namespace
{
/** 1024 fine factors W_N^f, then N/4096 coarse factors W_N^(1024 c) 8192 bytes later. */
std::uint8_t* buildTwoLevelSplitTable (int order, const float* values, int sineOrder, std::uint8_t* position) noexcept
{
    const long long n = 1ll << order;
    auto* out = reinterpret_cast<float*> (position);
    for (long long f = 0; f < 1024; ++f)
        out = storeTwiddle (out, values, sineOrder, f, n);
    for (long long c = 0; c < n / 4096; ++c)
        out = storeTwiddle (out, values, sineOrder, 1024 * c, n);
    return alignUp64 (out);
}

std::uint8_t* buildBlockJoinTable (int complexOrder, const float* values, int sineOrder, std::uint8_t* position) noexcept
{
    const long long points = 1ll << complexOrder;
    auto* out = reinterpret_cast<float*> (position);
    for (long long j = 0; j < points / 4; ++j)
        out = storeTwiddle (out, values, sineOrder, j, points);
    return alignUp64 (out);
}

/** Column twiddles W_K^(rev_s(p) (4i + t)), grouped by four columns and position p. */
std::uint8_t* buildColumnTwiddles (int complexOrder, int splitBits, const float* values, int sineOrder,
                                   std::uint8_t* position, std::uint8_t* scratch) noexcept
{
    const long long points = 1ll << complexOrder;
    const int factor = 1 << splitBits;
    const int remainder = 1 << (complexOrder - splitBits);
    auto* columns = reinterpret_cast<float*> (scratch);
    auto* pairTable = reinterpret_cast<std::int32_t*> (scratch + 32 * factor);
    realFftBuildBitReversePairs (splitBits, reinterpret_cast<std::uint8_t*> (pairTable));

    auto* out = reinterpret_cast<float*> (position);
    for (int i = 0; i < remainder / 4; ++i)
    {
        for (int t = 0; t < 4; ++t)
        {
            float* column = columns + 2 * factor * t;
            for (int p = 0; p < factor; ++p)
                storeTwiddle (column + 2 * p, values, sineOrder, static_cast<long long> (p) * (4 * i + t), points);
            complexFftBitReverseInPlace (column, factor, pairTable);
        }
        for (int p = 0; p < factor; ++p)
            for (int t = 0; t < 4; ++t)
            {
                *out++ = columns[2 * factor * t + 2 * p];
                *out++ = columns[2 * factor * t + 2 * p + 1];
            }
    }
    return position + 8 * points;
}

std::uint8_t* buildLargeOrderLevel (RealFftSpec* spec, int complexOrder, const float* values, int sineOrder,
                                    int depth, std::uint8_t* position, std::uint8_t* scratch) noexcept
{
    const int splitBits = fftSplitTable[0][complexOrder];
    const int rest = complexOrder - splitBits;

    if (rest <= 10)
    {
        spec->twiddleTable = reinterpret_cast<const float*> (position);
        position = realFftBuildTwiddleTable (rest, values, sineOrder, position);
        spec->workBytes = 0;
    }
    else if (fftSplitTable[0][rest] != 0)
    {
        position = buildLargeOrderLevel (spec, rest, values, sineOrder, depth + 1, position, scratch);
    }
    else
    {
        spec->twiddleTable = reinterpret_cast<const float*> (position);
        position = realFftBuildTwiddleTable (10, values, sineOrder, position);
        spec->blockTwiddleTable = reinterpret_cast<const float*> (position);
        position = buildBlockJoinTable (rest, values, sineOrder, position);
        spec->workBytes = 0;
    }

    spec->firstFactorTwiddles[depth] = reinterpret_cast<const float*> (position);
    position = realFftBuildTwiddleTable (splitBits, values, sineOrder, position);

    spec->columnTwiddles[depth] = reinterpret_cast<const float*> (position);
    position = buildColumnTwiddles (complexOrder, splitBits, values, sineOrder, position, scratch);
    spec->workBytes = largerOf (spec->workBytes, 32 * (1 << splitBits));
    return position;
}
} // namespace

std::uint8_t* realFftBuildForwardSplitTable (int order, const float* values, int sineOrder,
                                             std::uint8_t* position) noexcept
{
    if (order >= fft::realFftClassLimits[0].twoLevelSplitOrder)
        return buildTwoLevelSplitTable (order, values, sineOrder, position);

    const long long n = 1ll << order;
    auto* out = reinterpret_cast<float*> (position);
    for (long long k = 0; k < n / 4; ++k)
    {
        const auto w = sineSourceAt (values, sineOrder, k, n);
        *out++ = 0.5f * w.c;
        *out++ = static_cast<float> (0.5 - 0.5 * static_cast<double> (w.s));
    }
    return alignUp64 (out);
}

std::uint8_t* realFftBuildInverseSplitTable (int order, const float* values, int sineOrder,
                                             std::uint8_t* position) noexcept
{
    if (order >= fft::realFftClassLimits[0].twoLevelSplitOrder)
        return buildTwoLevelSplitTable (order, values, sineOrder, position);

    const long long n = 1ll << order;
    auto* out = reinterpret_cast<float*> (position);
    for (long long k = 0; k < n / 4; ++k)
        out = storeTwiddle (out, values, sineOrder, k, n);
    return alignUp64 (out);
}

std::uint8_t* realFftBuildLargeOrderTables (RealFftSpec* spec, int complexOrder, const float* values, int sineOrder,
                                            std::uint8_t* position, std::uint8_t* scratch) noexcept
{
    position = realFftBuildBitReversePairs (complexOrder, position);
    if (fftSplitTable[0][complexOrder] != 0)
        return buildLargeOrderLevel (spec, complexOrder, values, sineOrder, 0, position, scratch);

    spec->twiddleTable = reinterpret_cast<const float*> (position);
    position = realFftBuildTwiddleTable (10, values, sineOrder, position);
    spec->blockTwiddleTable = reinterpret_cast<const float*> (position);
    position = buildBlockJoinTable (complexOrder, values, sineOrder, position);
    spec->workBytes = 0;
    return alignUp64 (position);
}

namespace
{
std::uint8_t* buildInCacheBitReverse (int complexOrder, std::uint8_t* position) noexcept
{
    return realFftBuildBitReversePairs (complexOrder, position);
}

int inCacheWorkBytes (int) noexcept { return 0; }

std::uint8_t* buildBlockedTables (RealFftSpec* spec, int complexOrder, const float* values, int sineOrder,
                                  std::uint8_t* position, std::uint8_t* scratch) noexcept
{
    return realFftBuildLargeOrderTables (spec, complexOrder, values, sineOrder, position, scratch);
}
} // namespace
