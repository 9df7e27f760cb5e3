// Complex transforms of the real transforms of classes 5 and 6: the whole transform at real
// orders 8-19; above, for now, the class-1 blocked transform on the class-1 tables that
// buildBlockedTables put into the plan. Also the size query, which reserves room for those
// tables, and the initialisation. Included inside the class namespace after RealFftTablesAvx.inl,
// the kernels and RealFftSplitAvx.inl.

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
    class1::complexFftForwardLarge (spec, src, dst, spec->order - 1, work);
}

void inverseBlocked (const RealFftSpec* spec, float* dst, float* work) noexcept
{
    class1::complexFftInverseLarge (spec, dst, dst, spec->order - 1, work);
}
} // namespace

namespace plan
{
#include "RealFftInitSequence.inl"
} // namespace plan

VectorStatus realFftGetSize (std::int32_t order, std::int32_t flag, std::int32_t hint, std::int32_t* specBytes,
                             std::int32_t* initBufBytes, std::int32_t* workBufBytes) noexcept
{
    const auto status = plan::realFftGetSize (order, flag, hint, specBytes, initBufBytes, workBufBytes);
    if (status != ok || order <= fft::realFftClassLimits[fftClass].lastInCacheOrder)
        return status;
    // The class-1 blocked tables of orders 20 and above may need more than this class's own.
    const auto blocked = fft::realFftPlanSizes (sse3, order);
    *specBytes = largerOf (*specBytes, blocked.specBytes);
    *initBufBytes = largerOf (*initBufBytes, blocked.initBufBytes);
    *workBufBytes = largerOf (*workBufBytes, blocked.workBufBytes);
    return ok;
}

VectorStatus realFftInit (RealFftSpec** spec, std::int32_t order, std::int32_t flag, std::int32_t hint,
                          std::uint8_t* specMem, std::uint8_t* initBuf) noexcept
{
    return plan::realFftInit (spec, order, flag, hint, specMem, initBuf);
}
