// The loops a plain compiler build would give; included by one unit per class (TMV_PLAIN_NS).

namespace tmvbench::TMV_PLAIN_NS
{
void plainCopy (const float* src, float* dst, std::int32_t n) noexcept
{
    for (std::int32_t i = 0; i < n; ++i)
        dst[i] = src[i];
}

void plainZero (float* dst, std::int32_t n) noexcept
{
    for (std::int32_t i = 0; i < n; ++i)
        dst[i] = 0.0f;
}

void plainMultiply (const float* a, const float* b, float* dst, std::int32_t n) noexcept
{
    for (std::int32_t i = 0; i < n; ++i)
        dst[i] = a[i] * b[i];
}

void plainAddProduct (const float* src, float c, float* srcDst, std::int32_t n) noexcept
{
    for (std::int32_t i = 0; i < n; ++i)
        srcDst[i] += src[i] * c;
}
void plainSqrt (const float* src, float* dst, std::int32_t n) noexcept
{
    for (std::int32_t i = 0; i < n; ++i)
        dst[i] = __builtin_sqrtf (src[i]);
}

/** The packed layout for an even n: DC and Nyquist, then complex pairs. */
void plainSpectrumMultiply (const float* a, const float* b, float* dst, std::int32_t n) noexcept
{
    dst[0] = a[0] * b[0];
    dst[1] = a[1] * b[1];
    for (std::int32_t i = 2; i + 1 < n; i += 2)
    {
        const float re = a[i] * b[i] - a[i + 1] * b[i + 1];
        const float im = a[i] * b[i + 1] + a[i + 1] * b[i];
        dst[i] = re;
        dst[i + 1] = im;
    }
}
} // namespace tmvbench::TMV_PLAIN_NS
