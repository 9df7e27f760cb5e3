// Class-0 kernels of real orders 0 to 2 and the scalar complex kernels of orders 0 to 5; many of
// them also fill slots of other classes. Included inside the class-0 namespace after
// RealFftSmallScalar.inl.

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

void realFftSmallForward2 (const float* src, float* dst) noexcept { realForwardKernel<4, false> (src, dst, 1.0f); }
void realFftSmallInverse2 (const float* src, float* dst) noexcept { realInverseKernel<4, false> (src, dst, 1.0f); }
void realFftSmallForwardScaled2 (const float* src, float* dst, float scale) noexcept { realForwardKernel<4, true> (src, dst, scale); }
void realFftSmallInverseScaled2 (const float* src, float* dst, float scale) noexcept { realInverseKernel<4, true> (src, dst, scale); }

void complexFftSmall0 (const float* src, float* dst) noexcept
{
    std::uint32_t words[2];
    __builtin_memcpy (words, src, 8);
    __builtin_memcpy (dst, words, 8);
}

void complexFftSmallScaled0 (const float* src, float* dst, float scale) noexcept
{
    dst[0] = src[0] * scale;
    dst[1] = src[1] * scale;
}

void complexFftSmall1 (const float* src, float* dst) noexcept { complexKernel<2, false, false> (src, dst, 1.0f); }
void complexFftSmallScaled1 (const float* src, float* dst, float scale) noexcept { complexKernel<2, false, true> (src, dst, scale); }

void complexFftSmallForward2 (const float* src, float* dst) noexcept { complexKernel<4, false, false> (src, dst, 1.0f); }
void complexFftSmallForward3 (const float* src, float* dst) noexcept { complexKernel<8, false, false> (src, dst, 1.0f); }
void complexFftSmallForward4 (const float* src, float* dst) noexcept { complexKernel<16, false, false> (src, dst, 1.0f); }
void complexFftSmallForward5 (const float* src, float* dst) noexcept { complexKernel<32, false, false> (src, dst, 1.0f); }
void complexFftSmallInverse2 (const float* src, float* dst) noexcept { complexKernel<4, true, false> (src, dst, 1.0f); }
void complexFftSmallInverse3 (const float* src, float* dst) noexcept { complexKernel<8, true, false> (src, dst, 1.0f); }
void complexFftSmallInverse4 (const float* src, float* dst) noexcept { complexKernel<16, true, false> (src, dst, 1.0f); }
void complexFftSmallInverse5 (const float* src, float* dst) noexcept { complexKernel<32, true, false> (src, dst, 1.0f); }
void complexFftSmallForwardScaled2 (const float* src, float* dst, float scale) noexcept { complexKernel<4, false, true> (src, dst, scale); }
void complexFftSmallForwardScaled3 (const float* src, float* dst, float scale) noexcept { complexKernel<8, false, true> (src, dst, scale); }
void complexFftSmallForwardScaled4 (const float* src, float* dst, float scale) noexcept { complexKernel<16, false, true> (src, dst, scale); }
void complexFftSmallForwardScaled5 (const float* src, float* dst, float scale) noexcept { complexKernel<32, false, true> (src, dst, scale); }
void complexFftSmallInverseScaled2 (const float* src, float* dst, float scale) noexcept { complexKernel<4, true, true> (src, dst, scale); }
void complexFftSmallInverseScaled3 (const float* src, float* dst, float scale) noexcept { complexKernel<8, true, true> (src, dst, scale); }
void complexFftSmallInverseScaled4 (const float* src, float* dst, float scale) noexcept { complexKernel<16, true, true> (src, dst, scale); }
void complexFftSmallInverseScaled5 (const float* src, float* dst, float scale) noexcept { complexKernel<32, true, true> (src, dst, scale); }
