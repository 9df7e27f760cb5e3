// Conjugate products of Nyquist-last spectra in 16-byte registers, two complex pairs per step;
// every product is rounded before it is added. Included inside a class namespace after the
// Ops128 vocabulary (classes 0-4).

VectorStatus spectrumConjugateMultiply (const float* first, const float* second, float* dst, std::int32_t n) noexcept
{
    const float dc = first[0] * second[0];
    if (n % 2 == 0 && n > 1)
        dst[n - 1] = first[n - 1] * second[n - 1];
    std::int32_t k = 1;
    // Two complex pairs per register: re = a.re b.re + a.im b.im, im = a.im b.re - a.re b.im.
    const auto signs = Ops128::bits (0x80000000u);
    for (; 2 * k + 2 < n; k += 2)
    {
        const auto a = Ops128::loadu (first + 2 * k - 1);
        const auto b = Ops128::loadu (second + 2 * k - 1);
        const auto aSwapped = _mm_shuffle_ps (a, a, _MM_SHUFFLE (2, 3, 0, 1));
        const auto bRe = _mm_shuffle_ps (b, b, _MM_SHUFFLE (2, 2, 0, 0));
        const auto bIm = _mm_shuffle_ps (b, b, _MM_SHUFFLE (3, 3, 1, 1));
        // a.re b.re + a.im b.im in even lanes, a.im b.re - a.re b.im in odd lanes.
        const auto negateOdd = _mm_and_ps (signs, _mm_castsi128_ps (_mm_set_epi32 (-1, 0, -1, 0)));
        const auto product = Ops128::add (Ops128::mul (a, bRe), _mm_xor_ps (Ops128::mul (aSwapped, bIm), negateOdd));
        Ops128::storeu (dst + 2 * k - 1, product);
    }
    for (; 2 * k < n; ++k)
    {
        const float ar = first[2 * k - 1], ai = first[2 * k];
        const float br = second[2 * k - 1], bi = second[2 * k];
        dst[2 * k - 1] = ar * br + ai * bi;
        dst[2 * k] = ai * br - ar * bi;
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
