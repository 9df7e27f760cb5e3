// The private real transforms of classes 0-1 on the Nyquist-last layout: the class's real-FFT
// entries with the Nyquist value moved after the forward and before the inverse. Included inside
// the class namespace after SpectrumLayout.inl.

VectorStatus crossCorrelateForwardFft (const float* src, float* dst, const RealFftSpec* spec,
                                       std::uint8_t* work) noexcept
{
    if (const auto status = checkTransformArguments (src, dst, spec); status != ok)
        return status;
    const auto status = realFftForward (src, dst, spec, work);
    if (status != ok)
        return status;
    const std::int64_t n = std::int64_t { 1 } << spec->order;
    if (n > 2)
        moveNyquistLast (dst, n);
    return ok;
}

VectorStatus crossCorrelateInverseFft (const float* src, float* dst, const RealFftSpec* spec,
                                       std::uint8_t* work) noexcept
{
    if (const auto status = checkTransformArguments (src, dst, spec); status != ok)
        return status;
    // The entry would take a missing work buffer only after the layout has moved into dst; taking
    // it first keeps dst as it was when the heap has none.
    TransformWork taken;
    if (spec->order > fft::realFftClassLimits[static_cast<int> (xcorrClass)].lastHeaderOnlyOrder)
        if (const auto status = takeTransformWork (spec, work, taken); status != ok)
            return status;
    const std::int64_t n = std::int64_t { 1 } << spec->order;
    const float nyquist = src[n - 1];
    dst[0] = src[0];
    if (n > 1)
    {
        shiftUpFromTop (src, dst, n);
        dst[1] = nyquist;
    }
    return realFftInverse (dst, dst, spec, taken.bytes());
}
