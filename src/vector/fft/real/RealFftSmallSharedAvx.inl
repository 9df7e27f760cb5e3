// The small kernels that one routine serves in both classes 5 and 6 (compiled in class 5 only;
// the class-6 rows point here): the real transforms of 1 to 4 points that fuse nothing, and the
// complex transforms of 1 and 2 points, which are the same in both directions. Included inside
// the class-5 namespace after RealFftSmallAvx.inl.

void realFftSmall1 (const float* src, float* dst) noexcept
{
    const float a = src[0];
    const float b = src[1];
    dst[0] = a + b;
    dst[1] = a - b;
}

void realFftSmallScaled0 (const float* src, float* dst, float scale) noexcept { dst[0] = scale * src[0]; }

void realFftSmallScaled1 (const float* src, float* dst, float scale) noexcept
{
    const float a = src[0];
    const float b = src[1];
    dst[0] = (a + b) * scale;
    dst[1] = (a - b) * scale;
}

void realFftSmallForward2 (const float* src, float* dst) noexcept { smallRealForward<4, false> (src, dst, 1.0f); }
void realFftSmallForwardScaled2 (const float* src, float* dst, float scale) noexcept { smallRealForward<4, true> (src, dst, scale); }
void realFftSmallInverseScaled2 (const float* src, float* dst, float scale) noexcept { smallRealInverse<4, true> (src, dst, scale); }

void complexFftSmall1 (const float* src, float* dst) noexcept
{
    const __m128 v = _mm_loadu_ps (src);
    const __m128 high = _mm_movehl_ps (v, v);
    storePoint (dst, _mm_add_ps (v, high));
    storePoint (dst + 2, _mm_sub_ps (v, high));
}

void complexFftSmallScaled0 (const float* src, float* dst, float scale) noexcept
{
    storePoint (dst, _mm_mul_ps (loadPoint (src), _mm_set1_ps (scale)));
}

void complexFftSmallScaled1 (const float* src, float* dst, float scale) noexcept
{
    const __m128 v = _mm_loadu_ps (src);
    const __m128 high = _mm_movehl_ps (v, v);
    const __m128 factor = _mm_set1_ps (scale);
    storePoint (dst, _mm_mul_ps (_mm_add_ps (v, high), factor));
    storePoint (dst + 2, _mm_mul_ps (_mm_sub_ps (v, high), factor));
}
