// Generators, statistics, square root and spectrum product of classes 1 to 6: included in the
// class's namespace after its anonymous namespace, which names the class's kernels
// (sqrtKernel, sumDouble, sumFastKernel, maxKernel, maxIndexKernel, minMaxKernel, spectrumPairs).

VectorStatus vectorRamp (float* dst, std::int32_t len, float offset, float slope) noexcept
{
    const auto status = rampChecks (dst, len);
    if (status == ok)
        rampByAccumulation (dst, len, &offset, &slope);
    return status;
}

VectorStatus vectorHammingWindow (const float* src, float* dst, std::int32_t len) noexcept
{
    const auto status = windowChecks (src, dst, len);
    if (status == ok)
        hammingByRecurrence (src, dst, len);
    return status;
}

VectorStatus vectorMean (const float* src, std::int32_t len, float* mean, std::int32_t hint) noexcept
{
    const auto status = meanChecks (src, len, mean);
    if (status != ok)
        return status;
    const bool fast = hint == fastHint && (address (src) & 3) == 0;
    *mean = meanOfRoundedSum (fast ? sumFastKernel (src, len) : sumDouble (src, len), len);
    return ok;
}

VectorStatus packedSpectrumMultiply (const float* src1, const float* src2, float* dst, std::int32_t len) noexcept
{
    return spectrumEntry (src1, src2, dst, len, spectrumPairs, spectrumPairs);
}

VectorStatus vectorSqrt (const float* src, float* dst, std::int32_t len) noexcept
{
    return sqrtEntry (src, dst, len, sqrtKernel);
}

VectorStatus vectorMax (const float* src, std::int32_t len, float* max) noexcept
{
    const auto status = maxChecks (src, len, max);
    if (status == ok)
        *max = maxKernel (src, len);
    return status;
}

VectorStatus vectorMaxIndex (const float* src, std::int32_t len, float* max, std::int32_t* index) noexcept
{
    const auto status = maxChecks (src, len, max);
    if (status != ok)
        return status;
    if (index == nullptr)
        return vectorMax (src, len, max);
    float m;
    std::int32_t k;
    maxIndexKernel (src, len, m, k);
    *max = m;
    *index = k;
    return ok;
}

VectorStatus vectorMinMax (const float* src, std::int32_t len, float* min, float* max) noexcept
{
    const auto status = minMaxChecks (src, len, min, max);
    if (status != ok)
        return status;
    float lo, hi;
    minMaxKernel (src, len, lo, hi);
    *min = lo;
    *max = hi;
    return ok;
}
