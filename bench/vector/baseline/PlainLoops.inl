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
} // namespace tmvbench::TMV_PLAIN_NS
