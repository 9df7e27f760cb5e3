// The three real transforms of one class, the sequence common to every class; included inside
// the class namespace after the class's core, which provides forwardInCache, inverseInCache,
// forwardBlocked, inverseBlocked, allocateWork and freeWork.
// fftClass names the class whose kernel-table row the transforms use.

namespace
{
/** The work buffer of one call: the caller's, aligned, or one allocated for the call. */
struct CallWork
{
    float* area = nullptr;
    bool owned = false;
};

VectorStatus acquireWork (const RealFftSpec* spec, std::uint8_t* workBuf, CallWork& work) noexcept
{
    if (spec->workBytes <= 0)
        return ok;
    if (workBuf != nullptr)
    {
        work.area = reinterpret_cast<float*> (alignUp64 (workBuf));
        return ok;
    }
    work.area = static_cast<float*> (allocateWork (spec->workBytes));
    if (work.area == nullptr)
        return noMemory;
    work.owned = true;
    return ok;
}

void releaseWork (CallWork& work) noexcept
{
    if (work.owned)
        freeWork (work.area);
}

/** Classes 2-4 apply the scale of their in-cache inverse transform themselves, in its last pass
    (RealFftInCacheQuad.inl); the others apply it below. */
constexpr bool inCacheRunsInverseScale = fftClass >= 2 && fftClass <= 4;

/** Classes 2-6 run the split step and scale of their in-cache forward transform themselves
    (RealFftInCacheQuad.inl, RealFftInCacheAvx.inl), the split step on the layout their last pass
    leaves; classes 0 and 1 run them below. */
constexpr bool inCacheRunsForwardSplit = fftClass >= 2;

template <int cls>
void forwardInCacheWithSplit (const RealFftSpec* spec, const float* src, float* dst, float* work, bool scaled) noexcept;

template <int cls>
void inverseInCacheWithScale (const RealFftSpec* spec, float* dst, float* work, bool scaled) noexcept;

const fft::FftKernelEntry* kernelRow (int set) noexcept
{
    return fft::smallOrderKernelTable + set + fft::smallKernelRow (fftClass);
}

void runRealKernel (int set, bool scaled, const RealFftSpec* spec, const float* src, float* dst) noexcept
{
    const auto* row = kernelRow (set);
    if (scaled)
        fft::scaledKernelAt (row, 6 + spec->order) (src, dst, spec->scale);
    else
        fft::unscaledKernelAt (row, spec->order) (src, dst);
}

void runHalfLengthKernel (int set, bool scaled, const RealFftSpec* spec, const float* src, float* dst) noexcept
{
    const auto* row = kernelRow (set);
    if (scaled)
        fft::scaledKernelAt (row, fft::smallKernelComplexScaledBase (fftClass) + spec->order - 1) (src, dst, spec->scale);
    else
        fft::unscaledKernelAt (row, 11 + spec->order) (src, dst);
}

/** Checks common to the three transforms, in their fixed order. */
VectorStatus checkArguments (const float* src, const float* dst, const RealFftSpec* spec) noexcept
{
    if (spec == nullptr)
        return nullPointer;
    // A plan of another class has other table layouts; its kind alone does not tell.
    if (spec->kind != realFftPlanKind || spec->reservedBytes[realFftPlanClassByte] != realFftPlanClassMark (fftClass))
        return specMismatch;
    if (src == nullptr || dst == nullptr)
        return nullPointer;
    return ok;
}

/** Complex inverse of the pre-processed half-length spectrum, in place on dst, then the scale. */
VectorStatus finishInverse (int set, const RealFftSpec* spec, float* dst, CallWork& work) noexcept
{
    const auto& limits = fft::realFftClassLimits[fftClass];
    const bool scaled = spec->scaleInverse != 0;
    if (spec->order <= limits.lastHalfLengthOrder)
    {
        runHalfLengthKernel (set, scaled, spec, dst, dst);
    }
    else if (spec->order <= limits.lastInCacheOrder)
    {
        if constexpr (inCacheRunsInverseScale)
        {
            inverseInCacheWithScale<fftClass> (spec, dst, work.area, scaled);
            releaseWork (work);
            return ok;
        }
        inverseInCache (spec, dst, work.area);
        if (scaled)
            realFftScale (spec->scale, dst, 1 << spec->order);
    }
    else
    {
        inverseBlocked (spec, dst, work.area);
    }
    releaseWork (work);
    return ok;
}
} // namespace

VectorStatus realFftForward (const float* src, float* dst, const RealFftSpec* spec, std::uint8_t* workBuf) noexcept
{
    if (const auto status = checkArguments (src, dst, spec); status != ok)
        return status;

    const auto& limits = fft::realFftClassLimits[fftClass];
    const bool scaled = spec->scaleForward != 0;
    if (spec->order <= limits.lastHeaderOnlyOrder)
    {
        runRealKernel (fft::smallKernelSetForward, scaled, spec, src, dst);
        return ok;
    }

    CallWork work;
    if (const auto status = acquireWork (spec, workBuf, work); status != ok)
        return status;

    const int n = 1 << spec->order;
    if (spec->order <= limits.lastHalfLengthOrder)
    {
        runHalfLengthKernel (fft::smallKernelSetForward, scaled, spec, src, dst);
    }
    else if (spec->order <= limits.lastInCacheOrder)
    {
        if constexpr (inCacheRunsForwardSplit)
        {
            forwardInCacheWithSplit<fftClass> (spec, src, dst, work.area, scaled);
            releaseWork (work);
            return ok;
        }
        forwardInCache (spec, src, dst, work.area);
        if (scaled)
            realFftScale (spec->scale, dst, n);
    }
    else
    {
        forwardBlocked (spec, src, dst, work.area);
    }

    const float t = dst[1];
    const float u = dst[0];
    dst[0] = u + t;
    dst[1] = u - t;
    realFftForwardPostprocess (dst, n / 2, 1, spec->forwardPostprocessTable);
    releaseWork (work);
    return ok;
}

VectorStatus realFftInverse (const float* src, float* dst, const RealFftSpec* spec, std::uint8_t* workBuf) noexcept
{
    if (const auto status = checkArguments (src, dst, spec); status != ok)
        return status;

    const auto& limits = fft::realFftClassLimits[fftClass];
    if (spec->order <= limits.lastHeaderOnlyOrder)
    {
        runRealKernel (fft::smallKernelSetInverse, spec->scaleInverse != 0, spec, src, dst);
        return ok;
    }

    CallWork work;
    if (const auto status = acquireWork (spec, workBuf, work); status != ok)
        return status;

    const int n = 1 << spec->order;
    const float a = src[0];
    const float b = src[1];
    dst[0] = a + b;
    dst[1] = a - b;
    realFftInversePreprocess (src, dst, n / 2, -1, spec->inversePreprocessTable);
    return finishInverse (fft::smallKernelSetInverse, spec, dst, work);
}

VectorStatus realFftInverseFromSymmetric (const float* src, float* dst, const RealFftSpec* spec,
                                          std::uint8_t* workBuf) noexcept
{
    if (const auto status = checkArguments (src, dst, spec); status != ok)
        return status;

    const auto& limits = fft::realFftClassLimits[fftClass];
    const int n = 1 << spec->order;
    if (spec->order <= limits.lastHeaderOnlyOrder)
    {
        dst[0] = src[0];
        if (n > 1)
        {
            dst[1] = src[n];
            for (int i = 2; i < n; ++i)
                dst[i] = src[i];
        }
        runRealKernel (fft::smallKernelSetInverseFromSymmetric, spec->scaleInverse != 0, spec, dst, dst);
        return ok;
    }

    CallWork work;
    if (const auto status = acquireWork (spec, workBuf, work); status != ok)
        return status;

    const float a = src[0];
    const float b = src[n];
    dst[0] = a + b;
    dst[1] = a - b;
    realFftInversePreprocess (src, dst, n / 2, -1, spec->inversePreprocessTable);
    return finishInverse (fft::smallKernelSetInverseFromSymmetric, spec, dst, work);
}
