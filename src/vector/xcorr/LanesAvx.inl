// Lane moves of the 32-byte cross-correlation kernels (AVX, no integer ymm operations), included
// inside the anonymous namespace of the class-5 and class-6 units.

/** The eight lanes in reverse order. */
inline __m256 reversedRegister (__m256 v) noexcept
{
    const auto halves = _mm256_permute2f128_ps (v, v, 1);
    return _mm256_permute_ps (halves, _MM_SHUFFLE (0, 1, 2, 3));
}
