// Class-0 in-cache complex transforms of the real transforms (real orders 7-11): bit reversal
// by swap pairs, then the radix passes in place on dst; the blocked forms above. Included inside
// the class-0 namespace after ComplexFftLargeSse2.inl.

namespace
{
/** Work buffer of one call when the caller passes none (classes 0 and 1 share the class-0 heap routines). */
void* allocateWork (std::int32_t bytes) noexcept { return class0::vectorAlloc (bytes); }

void freeWork (void* block) noexcept { class0::vectorFree (block); }

void forwardInCache (const RealFftSpec* spec, const float* src, float* dst, float*) noexcept
{
    const int points = 1 << (spec->order - 1);
    if (src == dst)
        complexFftBitReverseInPlace (dst, points, spec->bitReverseTable);
    else
        complexFftBitReverseCopy (src, dst, points, spec->bitReverseTable);
    complexFftForwardPasses (dst, points, spec->twiddleTable);
}

void inverseInCache (const RealFftSpec* spec, float* dst, float*) noexcept
{
    const int points = 1 << (spec->order - 1);
    complexFftBitReverseInPlace (dst, points, spec->bitReverseTable);
    complexFftInversePasses (dst, points, spec->twiddleTable);
}

/** Blocked forms of real orders 12 and above; they apply the plan's scale themselves. */
void forwardBlocked (const RealFftSpec* spec, const float* src, float* dst, float* work) noexcept
{
    complexFftForwardLarge (spec, src, dst, spec->order - 1, work);
}

void inverseBlocked (const RealFftSpec* spec, float* dst, float* work) noexcept
{
    complexFftInverseLarge (spec, dst, dst, spec->order - 1, work);
}
} // namespace
