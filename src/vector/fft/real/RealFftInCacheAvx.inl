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
