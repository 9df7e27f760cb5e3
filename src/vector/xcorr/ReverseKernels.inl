// Reversal of the FFT path's output, by copy or in place, in steps of one register (XcorrOps,
// four or eight lanes) with single-element heads and tails. Elements move as 32-bit words, so
// every bit pattern (NaN payloads, -0) arrives unchanged. Included inside a class namespace after
// the unit has defined XcorrOps (and, for 32-byte registers, LanesAvx.inl).

namespace
{
/** The four lanes in reverse order. */
inline __m128 reversedRegister (__m128 v) noexcept { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (0, 1, 2, 3)); }

/** dst[i] = src[len - 1 - i], i < len (len at least 1, no overlap). Stores aligned after a head. */
inline void reverseCopyKernel (const float* src, float* dst, std::int64_t len) noexcept
{
    constexpr std::int64_t lanes = XcorrOps::lanes;
    std::int64_t i = 0;
    if (len >= 2 * lanes)
    {
        for (; (reinterpret_cast<std::uintptr_t> (dst + i) & (XcorrOps::bytes - 1)) != 0; ++i)
            dst[i] = src[len - 1 - i];
        for (; i + lanes <= len; i += lanes)
            XcorrOps::store (dst + i, reversedRegister (XcorrOps::loadu (src + len - i - lanes)));
    }
    for (; i < len; ++i)
        dst[i] = src[len - 1 - i];
}

/** Exchanges p[i] and p[len - 1 - i] for i < len / 2; a register from each end per step. */
inline void reverseInPlaceKernel (float* p, std::int64_t len) noexcept
{
    constexpr std::int64_t lanes = XcorrOps::lanes;
    std::int64_t i = 0;
    for (; 2 * (i + lanes) <= len; i += lanes)
    {
        const auto low = XcorrOps::loadu (p + i);
        const auto high = XcorrOps::loadu (p + len - i - lanes);
        XcorrOps::storeu (p + i, reversedRegister (high));
        XcorrOps::storeu (p + len - i - lanes, reversedRegister (low));
    }
    for (std::int64_t h = len - 1 - i; i < h; ++i, --h)
    {
        const float t = p[i];
        p[i] = p[h];
        p[h] = t;
    }
}
} // namespace

VectorStatus crossCorrelateReverseInPlace (float* data, std::int32_t len) noexcept
{
    if (data == nullptr)
        return nullPointer;
    if (len < 1)
        return badLength;
    reverseInPlaceKernel (data, len);
    return ok;
}

VectorStatus crossCorrelateReverse (const float* src, float* dst, std::int32_t len) noexcept
{
    if (src == dst)
        return crossCorrelateReverseInPlace (dst, len);
    if (src == nullptr || dst == nullptr)
        return nullPointer;
    if (len < 1)
        return badLength;
    reverseCopyKernel (src, dst, len);
    return ok;
}
