// The two entries of one class and its FFT path, written once. The including unit provides, in
// its class namespace: xcorrClass; directLags (the class's direct path over lags that all have a
// product); fftGetSize and fftInit (its own real FFT's plans); the private transforms, products
// and reversal; zeroFloats, copyFloats and scaleFloats (counts of 0 are no-ops). Lags and counts are
// carried in 64 bits, so ranges near the 32-bit limits neither wrap nor change other results.

namespace
{
constexpr std::int64_t fftThresholdFloat32 = 384;

inline std::int64_t smallerOf (std::int64_t a, std::int64_t b) noexcept { return a < b ? a : b; }
inline std::int64_t largerOf (std::int64_t a, std::int64_t b) noexcept { return a > b ? a : b; }
inline std::int64_t round64 (std::int64_t x) noexcept { return (x + 63) & ~std::int64_t { 63 }; }

/** Smallest order with 2^order >= x (x at least 1). */
inline int ceilLog2 (std::int64_t x) noexcept
{
    int order = 0;
    while ((std::int64_t { 1 } << order) < x)
        ++order;
    return order;
}

/** The lags with a product of a requested range: count of them and the lag of the first. */
struct TrimmedRange
{
    std::int64_t leadingZeros;  ///< requested lags at or below -len1
    std::int64_t count;         ///< lags with a product, after the leading zeros
    std::int64_t lowLag;
};

inline TrimmedRange trimRange (std::int64_t len1, std::int64_t len2, std::int64_t dstLen, std::int64_t lowLag) noexcept
{
    TrimmedRange r { 0, dstLen, lowLag };
    const std::int64_t n = 1 - len1 - lowLag;
    if (n > 0)
    {
        r.leadingZeros = smallerOf (n, dstLen);
        r.count = dstLen - r.leadingZeros;
        r.lowLag = 1 - len1;
    }
    r.count = smallerOf (r.count, largerOf (len2 - r.lowLag, 0));
    return r;
}

/** The automatic rule's measure: count x min / max in single precision, truncated. */
inline std::int64_t choiceValue (std::int64_t count, std::int64_t len1, std::int64_t len2) noexcept
{
    const float value = static_cast<float> (count) * static_cast<float> (smallerOf (len1, len2))
                        / static_cast<float> (largerOf (len1, len2));
    return static_cast<std::int64_t> (value);
}

/** Transform order of the FFT path and whether it runs overlap-save blocks. */
inline int fftOrder (std::int64_t len1, std::int64_t len2, bool& overlapSave) noexcept
{
    const std::int64_t lo = smallerOf (len1, len2), hi = largerOf (len1, len2);
    overlapSave = hi >= 3 * lo;
    return overlapSave ? ceilLog2 (2 * lo) + 1 : ceilLog2 (len1 + len2 - 1);
}

/** The FFT path over dst[0 .. count) = r[u .. u + count), r the full correlation sequence. */
VectorStatus fftPath (const float* src1, std::int64_t len1, const float* src2, std::int64_t len2, float* dst,
                      std::int64_t count, std::int64_t u, std::uint8_t* buffer) noexcept
{
    bool overlapSave = false;
    const int order = fftOrder (len1, len2, overlapSave);
    std::int32_t specBytes = 0, initBytes = 0, workBytes = 0;
    const auto sizeStatus = fftGetSize (order, 2, 0, &specBytes, &initBytes, &workBytes);
    if (sizeStatus != ok)
        return sizeStatus;
    if (buffer == nullptr)
        return nullPointer;

    // Regions from the first 64-byte boundary of the buffer (the size query's slack covers it).
    const auto base = (reinterpret_cast<std::uintptr_t> (buffer) + 63u) & ~std::uintptr_t { 63 };
    auto* planRegion = reinterpret_cast<std::uint8_t*> (base);
    auto* initRegion = planRegion + round64 (specBytes);
    auto* workRegion = initRegion + round64 (initBytes);
    const std::int64_t n = std::int64_t { 1 } << order;
    auto* a = reinterpret_cast<float*> (workRegion + round64 (workBytes));
    float* b = a + n;

    RealFftSpec* spec = nullptr;
    const auto initStatus = fftInit (&spec, order, 2, 0, planRegion, initRegion);
    if (initStatus < 0)
        return initStatus;

    const std::int64_t e = len1 + len2 - 1;
    if (! overlapSave)
    {
        copyFloats (src1, a, len1);
        zeroFloats (a + len1, n - len1);
        auto status = crossCorrelateForwardFft (a, a, spec, workRegion);
        if (status < 0)
            return status;
        zeroFloats (b, len1 - 1);
        copyFloats (src2, b + len1 - 1, len2);
        zeroFloats (b + e, n - e);
        status = crossCorrelateForwardFft (b, b, spec, workRegion);
        if (status < 0)
            return status;
        spectrumConjugateMultiplyInPlace (b, a, static_cast<std::int32_t> (n));
        status = crossCorrelateInverseFft (a, b, spec, workRegion);
        if (status < 0)
            return status;
        copyFloats (b + u, dst, count);
        return ok;
    }

    const bool swapped = len1 < len2;
    const float* longer = swapped ? src2 : src1;
    const float* shorter = swapped ? src1 : src2;
    const std::int64_t longLen = swapped ? len2 : len1;
    const std::int64_t shortLen = swapped ? len1 : len2;
    const std::int64_t first = swapped ? u : e - u - count;
    const std::int64_t valid = n - shortLen + 1;

    copyFloats (shorter, a, shortLen);
    zeroFloats (a + shortLen, n - shortLen);
    auto status = crossCorrelateForwardFft (a, a, spec, workRegion);
    if (status < 0)
        return status;

    std::int64_t w = first;
    if (w <= shortLen - 1)
    {
        const std::int64_t lead = shortLen - 1 - w;
        const std::int64_t taken = smallerOf (w + valid, longLen);
        zeroFloats (b, lead);
        copyFloats (longer, b + lead, taken);
        zeroFloats (b + lead + taken, n - lead - taken);
        status = crossCorrelateForwardFft (b, b, spec, workRegion);
        if (status < 0)
            return status;
        spectrumConjugateMultiply (b, a, b, static_cast<std::int32_t> (n));
        status = crossCorrelateInverseFft (b, b, spec, workRegion);
        if (status < 0)
            return status;
        copyFloats (b, dst, smallerOf (valid, count));
        w += valid;
    }
    VectorStatus blockStatus = ok;
    while (w < e)
    {
        const std::int64_t outputs = smallerOf (count - (w - first), valid);
        if (outputs <= 0)
            break;
        const std::int64_t start = w - (shortLen - 1);
        const std::int64_t taken = smallerOf (longLen - start, n);
        copyFloats (longer + start, b, taken);
        zeroFloats (b + taken, n - taken);
        blockStatus = crossCorrelateForwardFft (b, b, spec, workRegion);
        if (blockStatus >= 0)
        {
            spectrumConjugateMultiply (b, a, b, static_cast<std::int32_t> (n));
            blockStatus = crossCorrelateInverseFft (b, b, spec, workRegion);
        }
        if (blockStatus < 0)
            break;
        copyFloats (b, dst + (w - first), outputs);
        w += valid;
    }
    if (! swapped)
        crossCorrelateReverse (dst, dst, static_cast<std::int32_t> (count));
    return blockStatus < 0 ? blockStatus : ok;
}

/** Each output divided by its number of products; the walk never leaves dst[0 .. count). */
void normaliseByOverlap (float* dst, std::int64_t count, std::int64_t firstIndex, std::int64_t len1,
                         std::int64_t len2) noexcept
{
    const std::int64_t lo = smallerOf (len1, len2), hi = largerOf (len1, len2);
    const float reciprocal = 1.0f / static_cast<float> (lo);
    std::int64_t j = firstIndex;
    std::int64_t k = 0;
    for (; k < count && j < lo - 1; ++k, ++j)
        dst[k] /= static_cast<float> (j + 1);
    for (; k < count && j <= hi - 1; ++k, ++j)
        dst[k] *= reciprocal;
    for (; k < count && j <= len1 + len2 - 2; ++k, ++j)
        dst[k] /= static_cast<float> (len1 + len2 - 1 - j);
}
} // namespace

VectorStatus crossCorrelate (const float* src1, std::int32_t len1, const float* src2, std::int32_t len2, float* dst,
                             std::int32_t dstLen, std::int32_t lowLag, std::int32_t selector,
                             std::uint8_t* buffer) noexcept
{
    if (src1 == nullptr || src2 == nullptr || dst == nullptr)
        return nullPointer;
    if (len1 <= 0 || len2 <= 0 || dstLen <= 0)
        return badLength;
    const int algorithm = selector & 0xff;
    const int normalisation = (selector >> 8) & 0xff;
    if (algorithm > 2)
        return badSelector;

    const std::int64_t l1 = len1, l2 = len2;
    const auto range = trimRange (l1, l2, dstLen, lowLag);
    zeroFloats (dst, range.leadingZeros);
    float* out = dst + range.leadingZeros;
    const std::int64_t count = range.count;
    zeroFloats (out + (count > 0 ? count : 0), dstLen - range.leadingZeros - (count > 0 ? count : 0));
    if (count <= 0)
        return ok;
    const std::int64_t low = range.lowLag;

    const bool useFft = algorithm == 2 || (algorithm == 0 && choiceValue (count, l1, l2) >= fftThresholdFloat32);
    VectorStatus status = ok;
    if (useFft)
    {
        // A failure, or a warning of the plan-size query, ends the call before normalisation.
        status = fftPath (src1, l1, src2, l2, out, count, low + l1 - 1, buffer);
        if (status != ok)
            return status;
    }
    else
    {
        status = directLags (src1, l1, src2, l2, out, count, low);
    }

    if (normalisation == 1)
        scaleFloats (out, 1.0f / static_cast<float> (smallerOf (l1, l2)), count);
    else if (normalisation == 2)
        normaliseByOverlap (out, count, low + l1 - 1, l1, l2);
    else if (normalisation != 0)
        return badSelector;
    return status;
}

VectorStatus crossCorrelateGetBufferSizeForClass (ProcessorClass sizeClass, std::int32_t len1, std::int32_t len2,
                                                  std::int32_t dstLen, std::int32_t lowLag, std::int32_t dataType,
                                                  std::int32_t selector, std::int32_t* bytes) noexcept
{
    if (bytes == nullptr)
        return nullPointer;
    if (len1 < 1 || len2 < 1 || dstLen < 1)
        return badLength;
    const int algorithm = selector & 0xff;
    const int normalisation = (selector >> 8) & 0xff;
    if (normalisation > 2 || algorithm > 2)
        return badSelector;
    *bytes = 0;

    const std::int64_t l1 = len1, l2 = len2;
    const auto range = trimRange (l1, l2, dstLen, lowLag);
    const std::int64_t value = choiceValue (range.count > 0 ? range.count : 0, l1, l2);

    std::int64_t threshold = 0;
    std::int64_t elementBytes = 0;
    switch (dataType)
    {
        // clang-format off
        case 13: threshold = 384; elementBytes = 8; break;
        case 14: threshold = 256; elementBytes = 16; break;
        case 19: threshold = 512; elementBytes = 16; break;
        case 20: threshold = 512; elementBytes = 32; break;
        // clang-format on
        default: return badDataType;
    }
    if (! (algorithm == 2 || (algorithm == 0 && value >= threshold)))
        return ok;

    bool overlapSave = false;
    const int order = fftOrder (l1, l2, overlapSave);
    std::int32_t specBytes = 0, initBytes = 0, workBytes = 0;
    const auto status = dataType == 13 ? fftGetSize (order, 2, 0, &specBytes, &initBytes, &workBytes)
                                       : xcorr::otherTypePlanSizes (sizeClass, dataType, order, &specBytes,
                                                                    &initBytes, &workBytes);
    if (status != ok)
        return status;
    const std::int64_t n = std::int64_t { 1 } << order;
    const std::int64_t total = round64 (specBytes) + round64 (initBytes) + round64 (workBytes)
                               + round64 (elementBytes * n);
    if (total != 0)
    {
        if (total + 64 > 0x7fffffff)
            return badFftOrder;
        *bytes = static_cast<std::int32_t> (total + 64);
    }
    return ok;
}

VectorStatus crossCorrelateGetBufferSize (std::int32_t len1, std::int32_t len2, std::int32_t dstLen,
                                          std::int32_t lowLag, std::int32_t dataType, std::int32_t selector,
                                          std::int32_t* bytes) noexcept
{
    return crossCorrelateGetBufferSizeForClass (xcorrClass, len1, len2, dstLen, lowLag, dataType, selector, bytes);
}
