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

/** Orders 20 and above run the class-1 blocked complex transform for now, on its own tables. */
std::uint8_t* buildBlockedTables (RealFftSpec* spec, int complexOrder, const float* values, int sineOrder,
                                  std::uint8_t* position, std::uint8_t*) noexcept
{
    return class1::realFftBuildLargeOrderTables (spec, complexOrder, values, sineOrder, position);
}
} // namespace
