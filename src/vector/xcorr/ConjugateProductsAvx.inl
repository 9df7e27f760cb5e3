// Conjugate products of Nyquist-last spectra in 32-byte registers, four complex pairs per step,
// for classes 5-6. With (a, b) a pair of first and (c, d) of second: re = a c + b d and
// im = b c - a d; class 5 rounds every product before it is added (the bits of classes 0-4),
// class 6 (xcorrFuses) adds a c or b c fused onto the rounded b d or -a d. DC and Nyquist are
// plain products. Every pair is read before it is written, so dst may be first or second.
// Included inside a class namespace after the unit has defined XcorrOps and xcorrFuses.

namespace
{
inline float conjugateReal (float a, float b, float c, float d) noexcept
{
    return xcorrFuses ? XcorrOps::maddScalar (b * d, a, c) : a * c + b * d;
}
inline float conjugateImaginary (float a, float b, float c, float d) noexcept
{
    return xcorrFuses ? XcorrOps::maddScalar (-(a * d), b, c) : b * c - a * d;
}
} // namespace

VectorStatus spectrumConjugateMultiply (const float* first, const float* second, float* dst, std::int32_t n) noexcept
{
    const float dc = first[0] * second[0];
    if (n % 2 == 0 && n > 1)
        dst[n - 1] = second[n - 1] * first[n - 1];
    // Pairs k = 1 .. pairs at elements 2k - 1 (real) and 2k (imaginary).
    const std::int32_t pairs = (n - 1) / 2;
    const auto oddSigns = _mm256_castsi256_ps (_mm256_setr_epi32 (0, static_cast<int> (0x80000000u), 0,
                                                                  static_cast<int> (0x80000000u), 0,
                                                                  static_cast<int> (0x80000000u), 0,
                                                                  static_cast<int> (0x80000000u)));
    std::int32_t k = 1;
    for (; k + 3 <= pairs; k += 4)
    {
        const auto ab = XcorrOps::loadu (first + 2 * k - 1);
        const auto cd = XcorrOps::loadu (second + 2 * k - 1);
        const auto cc = _mm256_moveldup_ps (cd);
        const auto dd = _mm256_movehdup_ps (cd);
        const auto ba = _mm256_permute_ps (ab, _MM_SHUFFLE (2, 3, 0, 1));
        // b d in even lanes, -(a d) in odd lanes, each rounded; then a c or b c added to it.
        const auto cross = _mm256_xor_ps (XcorrOps::mul (ba, dd), oddSigns);
        const auto product = xcorrFuses ? XcorrOps::madd (cross, ab, cc)
                                        : XcorrOps::add (XcorrOps::mul (ab, cc), cross);
        XcorrOps::storeu (dst + 2 * k - 1, product);
    }
    for (; k <= pairs; ++k)
    {
        const float a = first[2 * k - 1], b = first[2 * k];
        const float c = second[2 * k - 1], d = second[2 * k];
        dst[2 * k - 1] = conjugateReal (a, b, c, d);
        dst[2 * k] = conjugateImaginary (a, b, c, d);
    }
    dst[0] = dc;
    return ok;
}

VectorStatus spectrumConjugateMultiplyInPlace (const float* first, float* second, std::int32_t n) noexcept
{
    if (first == nullptr || second == nullptr)
        return nullPointer;
    if (n < 1)
        return badLength;
    return spectrumConjugateMultiply (first, second, second, n);
}
