// The half-length complex transforms of the private transforms of classes 2-4, on the class's own
// kernels over the order ranges of its real-FFT entries: the whole transform from real order 7,
// then (class 2 at real order 18, class 3 at 16) bit reversal and passes, the blocked forms above.
// Included inside the class namespace before PrivateFftOwnKernels.inl.

namespace
{
/** Last real order of the whole complex transform; the in-cache orders above it permute, then pass. */
constexpr int lastWholeTransformOrder = xcorrClass == 3 ? 15 : (xcorrClass == 2 ? 17 : 18);

/** Unscaled half-length forward of src into dst (equal or disjoint) at the in-cache orders. */
inline void forwardInCache (const RealFftSpec* spec, const float* src, float* dst, float* work) noexcept
{
    const std::uint64_t points = 1ull << (spec->order - 1);
    if (spec->order <= lastWholeTransformOrder)
    {
        complexFftForward (src, dst, points, spec->twiddleTable, spec->bitReverseTable, work);
        return;
    }
    if (src == dst)
        complexFftBitReverseInPlace (dst, static_cast<int> (points), spec->bitReverseTable);
    else
        complexFftBitReverseCopy (src, dst, static_cast<int> (points), spec->bitReverseTable);
    complexFftForwardPasses (dst, points, spec->twiddleTable, work, 1);
}

/** Unscaled half-length inverse in place at the in-cache orders. */
inline void inverseInCache (const RealFftSpec* spec, float* dst, float* work) noexcept
{
    const std::uint64_t points = 1ull << (spec->order - 1);
    if (spec->order <= lastWholeTransformOrder)
    {
        complexFftInverse (dst, dst, points, spec->twiddleTable, spec->bitReverseTable, work);
        return;
    }
    complexFftBitReverseInPlace (dst, static_cast<int> (points), spec->bitReverseTable);
    complexFftInversePasses (dst, points, spec->twiddleTable, work, 1);
}

/** Packed spectrum of src at the blocked orders; the blocked form applies the plan's scale. */
inline void forwardBlockedPacked (const RealFftSpec* spec, const float* src, float* dst, float* work) noexcept
{
    complexFftForwardLarge (spec, src, dst, spec->order - 1, work);
    splitToPacked (dst, std::int64_t { 1 } << spec->order, spec);
}

/** Inverse of the packed spectrum in dst, in place, at the blocked orders. */
inline void inverseBlockedFromPacked (const RealFftSpec* spec, float* dst, float* work) noexcept
{
    foldFromPacked (dst, std::int64_t { 1 } << spec->order, spec);
    complexFftInverseLarge (spec, dst, dst, spec->order - 1, work);
}
} // namespace
