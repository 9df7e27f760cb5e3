// Class-1 in-cache complex transforms of the real transforms: whole transforms at real orders
// 7-16, bit reversal and pass routines at real order 17, the blocked forms above. Included
// inside the class-1 namespace after ComplexFftLargeWide.inl.

namespace
{
/** Work buffer of one call when the caller passes none (classes 0 and 1 share the class-0 heap routines). */
void* allocateWork (std::int32_t bytes) noexcept { return class0::vectorAlloc (bytes); }

void freeWork (void* block) noexcept { class0::vectorFree (block); }

constexpr int lastWholeTransformOrder = 16;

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

/** Blocked forms of real orders 18 and above; they apply the plan's scale themselves. */
void forwardBlocked (const RealFftSpec* spec, const float* src, float* dst, float* work) noexcept
{
    complexFftForwardLarge (spec, src, dst, spec->order - 1, work);
}

void inverseBlocked (const RealFftSpec* spec, float* dst, float* work) noexcept
{
    complexFftInverseLarge (spec, dst, dst, spec->order - 1, work);
}
} // namespace
