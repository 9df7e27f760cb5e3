// In-cache complex transforms of the real transforms of classes 2-4: whole transforms from real
// order 7, then (class 2 at real order 18, class 3 at 16) bit reversal and pass routines, the
// blocked forms above. Included inside the class namespace after ComplexFftLargeWide.inl.

namespace
{
/** Work buffer of one call when the caller passes none, from the class's own heap routines. */
void* allocateWork (std::int32_t bytes) noexcept { return fftClass == 4 ? class0::vectorAlloc (bytes) : class2::vectorAlloc (bytes); }

void freeWork (void* block) noexcept
{
    if (fftClass == 4)
        class0::vectorFree (block);
    else
        class2::vectorFree (block);
}

/** Last real order of the whole transform; the in-cache orders above it permute, then pass. */
constexpr int lastWholeTransformOrder = fftClass == 3 ? 15 : (fftClass == 2 ? 17 : 18);

void forwardInCache (const RealFftSpec* spec, const float* src, float* dst, float* work) noexcept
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

void inverseInCache (const RealFftSpec* spec, float* dst, float* work) noexcept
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

/** The in-cache forward transform with its scale and split step: up to the last whole-transform
    order the last pass applies the scale and leaves the group-split layout, which the split step
    reads (a scaling pass and one pass of lane moves fewer); above it, the interleaved sequence of
    the other classes. */
template <int cls>
void forwardInCacheWithSplit (const RealFftSpec* spec, const float* src, float* dst, float* work, bool scaled) noexcept
{
    const int n = 1 << spec->order;
    const std::uint64_t points = 1ull << (spec->order - 1);
    if (spec->order <= lastWholeTransformOrder && spec->order < fft::realFftClassLimits[fftClass].twoLevelSplitOrder)
    {
        wholeForwardIntoGroups (src, dst, points, spec->twiddleTable, spec->bitReverseTable, work,
                                scaled ? spec->scale : 1.0f);
        // The steps inline: with the smallest order's count fixed they run without a loop counter.
        if (points == smallestWholePoints)
            forwardStepsFromGroups (dst, static_cast<int> (smallestWholePoints), spec->forwardPostprocessTable);
        else
            forwardStepsFromGroups (dst, n / 2, spec->forwardPostprocessTable);
        return;
    }
    forwardInCache (spec, src, dst, work);
    if (scaled)
        realFftScale (spec->scale, dst, n);
    const float t = dst[1];
    const float u = dst[0];
    dst[0] = u + t;
    dst[1] = u - t;
    realFftForwardPostprocess (dst, n / 2, 1, spec->forwardPostprocessTable);
}

/** The in-cache inverse transform with its scale: up to the last whole-transform order the last
    pass applies it (a scaling pass fewer). */
template <int cls>
void inverseInCacheWithScale (const RealFftSpec* spec, float* dst, float* work, bool scaled) noexcept
{
    const std::uint64_t points = 1ull << (spec->order - 1);
    if (scaled && spec->order <= lastWholeTransformOrder)
    {
        wholeInverseScaled (dst, points, spec->twiddleTable, spec->bitReverseTable, work, spec->scale);
        return;
    }
    inverseInCache (spec, dst, work);
    if (scaled)
        realFftScale (spec->scale, dst, 1 << spec->order);
}

/** Blocked forms above the in-cache orders; they apply the plan's scale themselves. */
void forwardBlocked (const RealFftSpec* spec, const float* src, float* dst, float* work) noexcept
{
    complexFftForwardLarge (spec, src, dst, spec->order - 1, work);
}

void inverseBlocked (const RealFftSpec* spec, float* dst, float* work) noexcept
{
    complexFftInverseLarge (spec, dst, dst, spec->order - 1, work);
}
} // namespace
