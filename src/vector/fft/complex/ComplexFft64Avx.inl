// 64-point complex DFTs of classes 5 and 6: an 8 x 8 split with two passes of eight-point
// butterflies, one twiddle step between them and 4 x 4 transposes of complex points in
// registers, so both ends stay in natural order. One template over the 256-bit ops: Ops256 rounds
// every product, Ops256Fma fuses the u/v products, the cosine product of each twiddle and the
// scale of the first layer. Included inside the class namespace.

namespace
{
/** Cosines (each twice) and (sin, -sin) of 2 pi e / 64 for the four complex lanes of a vector. */
struct TwiddlePair64
{
    alignas (32) float c[8];
    alignas (32) float s[8];
};

alignas (32) const TwiddlePair64 twiddlePairs64[10] = {
    // exponents 0, 1, 2, 3
    { { 0x1.0p+0f, 0x1.0p+0f, 0x1.fd88dap-1f, 0x1.fd88dap-1f, 0x1.f6297cp-1f, 0x1.f6297cp-1f, 0x1.e9f416p-1f, 0x1.e9f416p-1f },
      { 0.0f, -0.0f, 0x1.917a6cp-4f, -0x1.917a6cp-4f, 0x1.8f8b84p-3f, -0x1.8f8b84p-3f, 0x1.294062p-2f, -0x1.294062p-2f } },
    // exponents 0, 2, 4, 6
    { { 0x1.0p+0f, 0x1.0p+0f, 0x1.f6297cp-1f, 0x1.f6297cp-1f, 0x1.d906bcp-1f, 0x1.d906bcp-1f, 0x1.a9b662p-1f, 0x1.a9b662p-1f },
      { 0.0f, -0.0f, 0x1.8f8b84p-3f, -0x1.8f8b84p-3f, 0x1.87de2ap-2f, -0x1.87de2ap-2f, 0x1.1c73b4p-1f, -0x1.1c73b4p-1f } },
    // exponents 0, 3, 6, 9
    { { 0x1.0p+0f, 0x1.0p+0f, 0x1.e9f416p-1f, 0x1.e9f416p-1f, 0x1.a9b662p-1f, 0x1.a9b662p-1f, 0x1.44cf32p-1f, 0x1.44cf32p-1f },
      { 0.0f, -0.0f, 0x1.294062p-2f, -0x1.294062p-2f, 0x1.1c73b4p-1f, -0x1.1c73b4p-1f, 0x1.8bc806p-1f, -0x1.8bc806p-1f } },
    // exponents 4, 5, 6, 7
    { { 0x1.d906bcp-1f, 0x1.d906bcp-1f, 0x1.c38b3p-1f, 0x1.c38b3p-1f, 0x1.a9b662p-1f, 0x1.a9b662p-1f, 0x1.8bc806p-1f, 0x1.8bc806p-1f },
      { 0x1.87de2ap-2f, -0x1.87de2ap-2f, 0x1.e2b5d4p-2f, -0x1.e2b5d4p-2f, 0x1.1c73b4p-1f, -0x1.1c73b4p-1f, 0x1.44cf32p-1f, -0x1.44cf32p-1f } },
    // exponents 8, 10, 12, 14
    { { 0x1.6a09e6p-1f, 0x1.6a09e6p-1f, 0x1.1c73b4p-1f, 0x1.1c73b4p-1f, 0x1.87de2ap-2f, 0x1.87de2ap-2f, 0x1.8f8b84p-3f, 0x1.8f8b84p-3f },
      { 0x1.6a09e6p-1f, -0x1.6a09e6p-1f, 0x1.a9b662p-1f, -0x1.a9b662p-1f, 0x1.d906bcp-1f, -0x1.d906bcp-1f, 0x1.f6297cp-1f, -0x1.f6297cp-1f } },
    // exponents 12, 15, 18, 21
    { { 0x1.87de2ap-2f, 0x1.87de2ap-2f, 0x1.917a6cp-4f, 0x1.917a6cp-4f, -0x1.8f8b84p-3f, -0x1.8f8b84p-3f, -0x1.e2b5d4p-2f, -0x1.e2b5d4p-2f },
      { 0x1.d906bcp-1f, -0x1.d906bcp-1f, 0x1.fd88dap-1f, -0x1.fd88dap-1f, 0x1.f6297cp-1f, -0x1.f6297cp-1f, 0x1.c38b3p-1f, -0x1.c38b3p-1f } },
    // exponents 16, 20, 24, 28
    { { 0.0f, 0.0f, -0x1.87de2ap-2f, -0x1.87de2ap-2f, -0x1.6a09e6p-1f, -0x1.6a09e6p-1f, -0x1.d906bcp-1f, -0x1.d906bcp-1f },
      { 0x1.0p+0f, -0x1.0p+0f, 0x1.d906bcp-1f, -0x1.d906bcp-1f, 0x1.6a09e6p-1f, -0x1.6a09e6p-1f, 0x1.87de2ap-2f, -0x1.87de2ap-2f } },
    // exponents 20, 25, 30, 35
    { { -0x1.87de2ap-2f, -0x1.87de2ap-2f, -0x1.8bc806p-1f, -0x1.8bc806p-1f, -0x1.f6297cp-1f, -0x1.f6297cp-1f, -0x1.e9f416p-1f, -0x1.e9f416p-1f },
      { 0x1.d906bcp-1f, -0x1.d906bcp-1f, 0x1.44cf32p-1f, -0x1.44cf32p-1f, 0x1.8f8b84p-3f, -0x1.8f8b84p-3f, -0x1.294062p-2f, 0x1.294062p-2f } },
    // exponents 24, 30, 36, 42
    { { -0x1.6a09e6p-1f, -0x1.6a09e6p-1f, -0x1.f6297cp-1f, -0x1.f6297cp-1f, -0x1.d906bcp-1f, -0x1.d906bcp-1f, -0x1.1c73b4p-1f, -0x1.1c73b4p-1f },
      { 0x1.6a09e6p-1f, -0x1.6a09e6p-1f, 0x1.8f8b84p-3f, -0x1.8f8b84p-3f, -0x1.87de2ap-2f, 0x1.87de2ap-2f, -0x1.a9b662p-1f, 0x1.a9b662p-1f } },
    // exponents 28, 35, 42, 49
    { { -0x1.d906bcp-1f, -0x1.d906bcp-1f, -0x1.e9f416p-1f, -0x1.e9f416p-1f, -0x1.1c73b4p-1f, -0x1.1c73b4p-1f, 0x1.917a6cp-4f, 0x1.917a6cp-4f },
      { 0x1.87de2ap-2f, -0x1.87de2ap-2f, -0x1.294062p-2f, 0x1.294062p-2f, -0x1.a9b662p-1f, 0x1.a9b662p-1f, -0x1.fd88dap-1f, 0x1.fd88dap-1f } },
};

/** Imaginary-part sign bits of four complex points. */
alignas (32) const std::uint32_t imaginarySigns64[8] = { 0u, 0x80000000u, 0u, 0x80000000u, 0u, 0x80000000u, 0u, 0x80000000u };

template <class Ops>
struct Dft64
{
    using V = __m256;

    static V swapParts (V x) noexcept { return _mm256_permute_ps (x, _MM_SHUFFLE (2, 3, 0, 1)); }

    /** -i z: parts exchanged, the new imaginary part negated. */
    static V rho (V z) noexcept
    {
        return _mm256_xor_ps (swapParts (z), _mm256_load_ps (reinterpret_cast<const float*> (imaginarySigns64)));
    }

    /** x times e^(-i t) (forward) or e^(+i t) (inverse) of the pair's four lanes. */
    template <bool inverse>
    static V rotate (V x, const TwiddlePair64& pair) noexcept
    {
        const V p = Ops::mul (swapParts (x), _mm256_load_ps (pair.s));
        const V c = _mm256_load_ps (pair.c);
        return inverse ? Ops::mulSub (x, c, p) : Ops::mulAdd (x, c, p);
    }

    /** Eight-point DFT of z[0..7] in place; `scaled` multiplies the inputs by scale in the first layer. */
    template <bool inverse, bool scaled>
    static void butterfly (V* z, V scale) noexcept
    {
        V a0, a1, a2, a3, d0, d1, d2, d3;
        if (scaled)
        {
            V p = Ops::mul (scale, z[4]);
            a0 = Ops::mulAdd (scale, z[0], p);
            d0 = Ops::mulSub (scale, z[0], p);
            p = Ops::mul (scale, z[5]);
            a1 = Ops::mulAdd (scale, z[1], p);
            d1 = Ops::mulSub (scale, z[1], p);
            p = Ops::mul (scale, z[2]);
            a2 = Ops::mulAdd (scale, z[6], p);
            d2 = Ops::mulSub (scale, z[6], p);
            p = Ops::mul (scale, z[3]);
            a3 = Ops::mulAdd (scale, z[7], p);
            d3 = Ops::mulSub (scale, z[7], p);
        }
        else
        {
            a0 = Ops::add (z[0], z[4]);
            a1 = Ops::add (z[1], z[5]);
            a2 = Ops::add (z[2], z[6]);
            a3 = Ops::add (z[3], z[7]);
            d0 = Ops::sub (z[0], z[4]);
            d1 = Ops::sub (z[1], z[5]);
            d2 = Ops::sub (z[6], z[2]);
            d3 = Ops::sub (z[7], z[3]);
        }
        const V half = Ops::bits (0x3F3504F3u);
        const V t = Ops::mul (half, d1);
        const V u = Ops::mulAdd (half, d3, t);
        const V v = Ops::mulSub (half, d3, t);
        const V e0 = Ops::add (a0, a2);
        const V e1 = Ops::sub (a0, a2);
        const V e2 = Ops::add (a1, a3);
        const V e3 = Ops::sub (a3, a1);
        const V r3 = rho (e3);
        const V du = Ops::add (d0, u);
        const V dm = Ops::sub (d0, u);
        const V rv = rho (Ops::add (d2, v));
        const V rw = rho (Ops::sub (d2, v));
        z[0] = Ops::add (e0, e2);
        z[4] = Ops::sub (e0, e2);
        if (! inverse)
        {
            z[2] = Ops::sub (e1, r3);
            z[6] = Ops::add (e1, r3);
            z[1] = Ops::sub (du, rv);
            z[7] = Ops::add (du, rv);
            z[3] = Ops::add (dm, rw);
            z[5] = Ops::sub (dm, rw);
        }
        else
        {
            z[2] = Ops::add (e1, r3);
            z[6] = Ops::sub (e1, r3);
            z[1] = Ops::add (du, rv);
            z[7] = Ops::sub (du, rv);
            z[3] = Ops::sub (dm, rw);
            z[5] = Ops::add (dm, rw);
        }
    }

    /** Transposes the 4 x 4 complex points of rows a..d (each a vector of four points). */
    static void transpose4 (V& a, V& b, V& c, V& d) noexcept
    {
        const __m256d t0 = _mm256_unpacklo_pd (_mm256_castps_pd (a), _mm256_castps_pd (b));
        const __m256d t1 = _mm256_unpackhi_pd (_mm256_castps_pd (a), _mm256_castps_pd (b));
        const __m256d t2 = _mm256_unpacklo_pd (_mm256_castps_pd (c), _mm256_castps_pd (d));
        const __m256d t3 = _mm256_unpackhi_pd (_mm256_castps_pd (c), _mm256_castps_pd (d));
        a = _mm256_castpd_ps (_mm256_permute2f128_pd (t0, t2, 0x20));
        b = _mm256_castpd_ps (_mm256_permute2f128_pd (t1, t3, 0x20));
        c = _mm256_castpd_ps (_mm256_permute2f128_pd (t0, t2, 0x31));
        d = _mm256_castpd_ps (_mm256_permute2f128_pd (t1, t3, 0x31));
    }

    template <bool inverse, bool scaled>
    static void run (const float* src, float* dst, float scaleFactor) noexcept
    {
        const bool whole = ((reinterpret_cast<std::uintptr_t> (src) | reinterpret_cast<std::uintptr_t> (dst)) & 31) == 0;
        const V scale = Ops::set1 (scaleFactor);

        // x[2m + g] = points 8m + 4g .. 8m + 4g + 3; every source point is read before any store.
        V x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = whole ? _mm256_load_ps (src + 8 * i)
                         : _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (src + 8 * i)),
                                                 _mm_loadu_ps (src + 8 * i + 4), 1);

        // Pass 1 over m: y[g][r] holds, in lane j, output r of the column k = 4g + j.
        V y[2][8];
        for (int g = 0; g < 2; ++g)
        {
            for (int m = 0; m < 8; ++m)
                y[g][m] = x[2 * m + g];
            butterfly<inverse, scaled> (y[g], scale);
        }

        // Column group k = 4..7 is turned in its pass-1 layout, one vector per r.
        for (int r = 1; r < 8; ++r)
            y[1][r] = rotate<inverse> (y[1][r], twiddlePairs64[2 + r]);

        // u[h][k] = points r = 4h .. 4h + 3 of column k.
        V u[2][8];
        for (int gk = 0; gk < 2; ++gk)
            for (int h = 0; h < 2; ++h)
            {
                V a = y[gk][4 * h], b = y[gk][4 * h + 1], c = y[gk][4 * h + 2], d = y[gk][4 * h + 3];
                transpose4 (a, b, c, d);
                u[h][4 * gk] = a;
                u[h][4 * gk + 1] = b;
                u[h][4 * gk + 2] = c;
                u[h][4 * gk + 3] = d;
            }

        // Column group k = 1..3 is turned after the transposition, one vector per k and r-half.
        for (int k = 1; k < 4; ++k)
        {
            u[0][k] = rotate<inverse> (u[0][k], twiddlePairs64[k - 1]);
            u[1][k] = rotate<inverse> (u[1][k], twiddlePairs64[k + 2]);
        }

        // Pass 2 over k: output s of r-half h is X[8s + 4h .. 8s + 4h + 3].
        for (int h = 0; h < 2; ++h)
            butterfly<inverse, false> (u[h], scale);
        for (int h = 0; h < 2; ++h)
            for (int s = 0; s < 8; ++s)
            {
                float* out = dst + 16 * s + 8 * h;
                if (whole)
                {
                    _mm256_store_ps (out, u[h][s]);
                }
                else
                {
                    _mm_storeu_ps (out, _mm256_castps256_ps128 (u[h][s]));
                    _mm_storeu_ps (out + 4, _mm256_extractf128_ps (u[h][s], 1));
                }
            }
    }
};
} // namespace

void complexFftSmallForward6 (const float* src, float* dst) noexcept { Dft64<FftOps>::run<false, false> (src, dst, 1.0f); }

void complexFftSmallInverse6 (const float* src, float* dst) noexcept { Dft64<FftOps>::run<true, false> (src, dst, 1.0f); }

void complexFftSmallForwardScaled6 (const float* src, float* dst, float scale) noexcept
{
    Dft64<FftOps>::run<false, true> (src, dst, scale);
}

void complexFftSmallInverseScaled6 (const float* src, float* dst, float scale) noexcept
{
    Dft64<FftOps>::run<true, true> (src, dst, scale);
}
