// The private real transforms of classes 2-6 on the Nyquist-last layout, on the class's own
// kernel chain over the order ranges of its real-FFT entries: the same arithmetic in the same
// order, so the forward result is that of the class's realFftForward with the Nyquist value moved
// and the inverse that of its realFftInverse of the same spectrum. Included inside the class
// namespace after SpectrumLayout.inl and the class family's chain (forwardInCache,
// inverseInCache, forwardBlockedPacked, inverseBlockedFromPacked).

namespace
{
constexpr auto ownFftLimits = fft::realFftClassLimits[static_cast<int> (xcorrClass)];

/** The class's forward or inverse row of the cross-correlation's copy of the small-order kernels. */
inline const fft::FftKernelEntry* ownKernelRow (bool inverse) noexcept
{
    constexpr int cls = static_cast<int> (xcorrClass);
    const int width = cls <= 4 ? 24 : 26;
    return fft::crossCorrelationKernelTable + 2 * fft::smallKernelRow (cls) + (inverse ? width : 0);
}

inline void runOwnRealKernel (bool inverse, bool scaled, const RealFftSpec* spec, const float* src, float* dst) noexcept
{
    const auto* row = ownKernelRow (inverse);
    if (scaled)
        fft::scaledKernelAt (row, 6 + spec->order) (src, dst, spec->scale);
    else
        fft::unscaledKernelAt (row, spec->order) (src, dst);
}

inline void runOwnHalfLengthKernel (bool inverse, bool scaled, const RealFftSpec* spec, const float* src,
                                    float* dst) noexcept
{
    const auto* row = ownKernelRow (inverse);
    if (scaled)
        fft::scaledKernelAt (row, fft::smallKernelComplexScaledBase (static_cast<int> (xcorrClass)) + spec->order - 1) (
            src, dst, spec->scale);
    else
        fft::unscaledKernelAt (row, 11 + spec->order) (src, dst);
}
} // namespace

VectorStatus crossCorrelateForwardFft (const float* src, float* dst, const RealFftSpec* spec,
                                       std::uint8_t* work) noexcept
{
    if (const auto status = checkTransformArguments (src, dst, spec); status != ok)
        return status;
    const std::int64_t n = std::int64_t { 1 } << spec->order;
    const bool scaled = spec->scaleForward != 0;
    if (spec->order <= ownFftLimits.lastHeaderOnlyOrder)
    {
        runOwnRealKernel (false, scaled, spec, src, dst);
        if (n > 2)
            moveNyquistLast (dst, n);
        return ok;
    }

    TransformWork taken;
    if (const auto status = takeTransformWork (spec, work, taken); status != ok)
        return status;
    if (spec->order > ownFftLimits.lastInCacheOrder)
    {
        forwardBlockedPacked (spec, src, dst, taken.area);
    }
    else
    {
        if (spec->order <= ownFftLimits.lastHalfLengthOrder)
        {
            runOwnHalfLengthKernel (false, scaled, spec, src, dst);
        }
        else
        {
            forwardInCache (spec, src, dst, taken.area);
            if (scaled)
                realFftScale (spec->scale, dst, static_cast<std::int32_t> (n));
        }
        splitToPacked (dst, n, spec);
    }
    moveNyquistLast (dst, n);
    return ok;
}

VectorStatus crossCorrelateInverseFft (const float* src, float* dst, const RealFftSpec* spec,
                                       std::uint8_t* work) noexcept
{
    if (const auto status = checkTransformArguments (src, dst, spec); status != ok)
        return status;
    const std::int64_t n = std::int64_t { 1 } << spec->order;
    const bool scaled = spec->scaleInverse != 0;
    TransformWork taken;
    if (spec->order > ownFftLimits.lastHeaderOnlyOrder)
        if (const auto status = takeTransformWork (spec, work, taken); status != ok)
            return status;

    // Back to the packed layout in dst, every element read before it is overwritten.
    const float nyquist = src[n - 1];
    dst[0] = src[0];
    if (n > 1)
    {
        shiftUpFromTop (src, dst, n);
        dst[1] = nyquist;
    }
    if (spec->order <= ownFftLimits.lastHeaderOnlyOrder)
    {
        runOwnRealKernel (true, scaled, spec, dst, dst);
        return ok;
    }
    if (spec->order > ownFftLimits.lastInCacheOrder)
    {
        inverseBlockedFromPacked (spec, dst, taken.area);
        return ok;
    }
    foldFromPacked (dst, n, spec);
    if (spec->order <= ownFftLimits.lastHalfLengthOrder)
    {
        runOwnHalfLengthKernel (true, scaled, spec, dst, dst);
    }
    else
    {
        inverseInCache (spec, dst, taken.area);
        if (scaled)
            realFftScale (spec->scale, dst, static_cast<std::int32_t> (n));
    }
    return ok;
}
