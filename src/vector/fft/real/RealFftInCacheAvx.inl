// Complex transforms of the real transforms of classes 5 and 6: the whole transform at real
// orders 8-19, the blocked transform above; then the size query and the initialisation. Included
// inside the class namespace after RealFftTablesAvx.inl, the kernels, RealFftSplitAvx.inl and
// ComplexFftLargeWide.inl.

namespace
{
/** Work buffer of one call when the caller passes none (classes 5 and 6 share the class-5 heap routines). */
void* allocateWork (std::int32_t bytes) noexcept { return class5::vectorAlloc (bytes); }

void freeWork (void* block) noexcept { class5::vectorFree (block); }

void forwardInCache (const RealFftSpec* spec, const float* src, float* dst, float* work) noexcept
{
    complexFftForward (src, dst, 1ull << (spec->order - 1), spec->twiddleTable, spec->bitReverseTable, work);
}

/** The in-cache forward transform with its scale and split step. Into an aligned dst with
    one-level split tables, the last pass leaves the split-by-8 layout in dst, which the split
    step reads and rewrites as packed, scaled points in place (a pass of lane moves and the
    scaling pass fewer); otherwise the interleaved sequence of the other classes. */
template <int cls>
void forwardInCacheWithSplit (const RealFftSpec* spec, const float* src, float* dst, float* work, bool scaled) noexcept
{
    using Whole = WholeFft<FftOps, false>;
    const int n = 1 << spec->order;
    const std::size_t points = std::size_t { 1 } << (spec->order - 1);
    if (isAligned32 (dst) && static_cast<int> (points) < splitTwoLevelPoints)
    {
        Whole::whole (src, dst, points, spec->twiddleTable, spec->bitReverseTable, work, Whole::Output::split);
        realFftForwardPostprocessFromGroups (dst, n / 2, spec->forwardPostprocessTable, scaled, spec->scale);
        return;
    }
    // The scale after the split step, as above, so that both sequences give the same bits.
    forwardInCache (spec, src, dst, work);
    const float t = dst[1];
    const float u = dst[0];
    dst[0] = u + t;
    dst[1] = u - t;
    realFftForwardPostprocess (dst, n / 2, 1, spec->forwardPostprocessTable);
    if (scaled)
        realFftScale (spec->scale, dst, n);
}

void inverseInCache (const RealFftSpec* spec, float* dst, float* work) noexcept
{
    complexFftInverse (dst, dst, 1ull << (spec->order - 1), spec->twiddleTable, spec->bitReverseTable, work);
}

/** Blocked forms of real orders 20 and above; they apply the plan's scale themselves. */
void forwardBlocked (const RealFftSpec* spec, const float* src, float* dst, float* work) noexcept
{
    complexFftForwardLarge (spec, src, dst, spec->order - 1, work);
}

void inverseBlocked (const RealFftSpec* spec, float* dst, float* work) noexcept
{
    complexFftInverseLarge (spec, dst, dst, spec->order - 1, work);
}
} // namespace

#include "vector/fft/plan/RealFftInitSequence.inl"
