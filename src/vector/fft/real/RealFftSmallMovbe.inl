// Class 3's own kernels of real orders 0 to 2 and complex order 1, both directions where the
// order serves both. They compute exactly what the class-0 kernels in the same slots of the other
// classes compute, operation for operation, so every class gives the same bits. Every kernel
// reads all of its input before it writes, so dst may equal src. Included inside the class-3
// namespace.

void realFftSmall0 (const float* src, float* dst) noexcept
{
    // A 32-bit word copy keeps the sign of zero and NaN payloads.
    std::uint32_t word;
    __builtin_memcpy (&word, src, 4);
    __builtin_memcpy (dst, &word, 4);
}

void realFftSmallScaled0 (const float* src, float* dst, float scale) noexcept { dst[0] = src[0] * scale; }

void realFftSmall1 (const float* src, float* dst) noexcept
{
    const float x0 = src[0];
    const float x1 = src[1];
    dst[1] = x0 - x1;
    dst[0] = x0 + x1;
}

void realFftSmallScaled1 (const float* src, float* dst, float scale) noexcept
{
    const float x0 = src[0];
    const float x1 = src[1];
    dst[0] = (x0 + x1) * scale;
    dst[1] = (x0 - x1) * scale;
}

namespace
{
// Four samples to [X0, X2, Re X1, Im X1]; the scaled form scales the four first-stage values.
template <bool scaled>
inline void realForward4Points (const float* src, float* dst, float scale) noexcept
{
    const float x0 = src[0], x1 = src[1], x2 = src[2], x3 = src[3];
    float a0 = x0 + x2;
    float a1 = x1 + x3;
    float b0 = x0 - x2;
    float b1 = x3 - x1;
    if constexpr (scaled)
    {
        a0 *= scale;
        a1 *= scale;
        b0 *= scale;
        b1 *= scale;
    }
    dst[0] = a0 + a1;
    dst[1] = a0 - a1;
    dst[2] = b0;
    dst[3] = b1;
}

// [X0, X2, Re X1, Im X1] to four samples; the scaled form scales E, O and the doubled parts.
template <bool scaled>
inline void realInverse4Points (const float* src, float* dst, float scale) noexcept
{
    const float x0 = src[0], x2 = src[1], re = src[2], im = src[3];
    float e = x0 + x2;
    float o = x0 - x2;
    float r = re + re;
    float i = im + im;
    if constexpr (scaled)
    {
        e *= scale;
        o *= scale;
        r *= scale;
        i *= scale;
    }
    dst[0] = e + r;
    dst[1] = o - i;
    dst[2] = e - r;
    dst[3] = o + i;
}

// Two interleaved complex values: z0 + z1, z0 - z1, the same in both directions.
template <bool scaled>
inline void complex2Points (const float* src, float* dst, float scale) noexcept
{
    const float r0 = src[0], i0 = src[1], r1 = src[2], i1 = src[3];
    float sr = r0 + r1, si = i0 + i1, dr = r0 - r1, di = i0 - i1;
    if constexpr (scaled)
    {
        sr *= scale;
        si *= scale;
        dr *= scale;
        di *= scale;
    }
    dst[2] = dr;
    dst[3] = di;
    dst[0] = sr;
    dst[1] = si;
}
} // namespace

void realFftSmallForward2 (const float* src, float* dst) noexcept { realForward4Points<false> (src, dst, 1.0f); }
void realFftSmallForwardScaled2 (const float* src, float* dst, float scale) noexcept { realForward4Points<true> (src, dst, scale); }
void realFftSmallInverse2 (const float* src, float* dst) noexcept { realInverse4Points<false> (src, dst, 1.0f); }
void realFftSmallInverseScaled2 (const float* src, float* dst, float scale) noexcept { realInverse4Points<true> (src, dst, scale); }
void complexFftSmall1 (const float* src, float* dst) noexcept { complex2Points<false> (src, dst, 1.0f); }
void complexFftSmallScaled1 (const float* src, float* dst, float scale) noexcept { complex2Points<true> (src, dst, scale); }
