// Small-order kernels of classes 5 and 6: the real transforms of 4 to 32 points as unrolled scalar
// split-radix graphs (decimation in frequency forward, its transpose inverse) and the complex
// transforms of 4 to 32 points on 128- and 256-bit vectors. Written once: class 5 rounds every
// product; class 6 fuses the products of the 16- and 32-point graphs with the addition that
// follows, and forms the real inverses' a + 2b as one fused multiply-add, which rounds as
// (b + b) + a, so up to 8 points both classes give the same bits. Every kernel reads its whole
// input before its first store, so dst may equal src; the 32-point kernels allow any overlap.
// Each kernel is inlined whole into its entry, one straight-line function held in registers.
// Included inside the class namespace after ComplexFft64Avx.inl, whose rotation and 4 x 4
// transposition of complex points the 16- and 32-point kernels share.

namespace
{
constexpr float smallSqrtHalf = 0x1.6a09e6p-1f;
constexpr float smallSqrtTwo = 0x1.6a09e6p+0f;

/** cos and sin of 2 pi m / 32 for m = 0 .. 31, every value the float nearest to it. */
struct UnitRoots32
{
    float c[32];
    float s[32];
};

constexpr UnitRoots32 makeUnitRoots32() noexcept
{
    // sin (2 pi j / 32), j = 0 .. 8; a zero is +0 in every quadrant.
    // clang-format off
    const float octant[9] = { 0.0f,           0x1.8f8b84p-3f, 0x1.87de2ap-2f, 0x1.1c73b4p-1f, 0x1.6a09e6p-1f,
                              0x1.a9b662p-1f, 0x1.d906bcp-1f, 0x1.f6297cp-1f, 1.0f };
    // clang-format on
    UnitRoots32 r {};
    for (int m = 0; m < 32; ++m)
    {
        const float s = octant[m % 8];
        const float c = octant[8 - m % 8];
        switch (m / 8)
        {
            // clang-format off
            case 0: r.c[m] = c; r.s[m] = s; break;
            case 1: r.c[m] = 0.0f - s; r.s[m] = c; break;
            case 2: r.c[m] = 0.0f - c; r.s[m] = 0.0f - s; break;
            default: r.c[m] = s; r.s[m] = 0.0f - c; break;
            // clang-format on
        }
    }
    return r;
}

constexpr UnitRoots32 unitRoots32 = makeUnitRoots32();

/** The cosine and (sin, -sin) vectors of four lanes with angles 2 pi e / 32. */
constexpr TwiddlePair64 twiddlePair32 (int e0, int e1, int e2, int e3) noexcept
{
    TwiddlePair64 p {};
    const int e[4] = { e0, e1, e2, e3 };
    for (int j = 0; j < 4; ++j)
    {
        const int m = e[j] % 32;
        p.c[2 * j] = unitRoots32.c[m];
        p.c[2 * j + 1] = unitRoots32.c[m];
        p.s[2 * j] = unitRoots32.s[m];
        p.s[2 * j + 1] = 0.0f - unitRoots32.s[m];
    }
    return p;
}

// 16 points: lane n of row q turns by W_16^(n q), q = 1, 2, 3.
alignas (32) constexpr TwiddlePair64 twiddlePairs16[3] = {
    twiddlePair32 (0, 2, 4, 6), twiddlePair32 (0, 4, 8, 12), twiddlePair32 (0, 6, 12, 18)
};

// 32 points: columns 1, 2, 3 of the groups a = 0 .. 3 and a = 4 .. 7 turn by W_32^(a c).
// clang-format off
alignas (32) constexpr TwiddlePair64 twiddlePairs32[6] = {
    twiddlePair32 (0, 1, 2, 3),    twiddlePair32 (0, 2, 4, 6),      twiddlePair32 (0, 3, 6, 9),
    twiddlePair32 (4, 5, 6, 7),    twiddlePair32 (8, 10, 12, 14),   twiddlePair32 (12, 15, 18, 21)
};
// clang-format on

struct SmallComplex
{
    float re;
    float im;
};

/** The scalar graphs of the real kernels; `fuse` rounds a product and the sum after it once. */
template <bool fuse>
struct SmallRealGraph
{
    using C = SmallComplex;

    static C add (C a, C b) noexcept { return { a.re + b.re, a.im + b.im }; }
    static C sub (C a, C b) noexcept { return { a.re - b.re, a.im - b.im }; }

    /** -i v (forward) or +i v (inverse): parts exchanged, one negated. */
    template <bool inverse>
    static C quarterTurn (C v) noexcept
    {
        return inverse ? C { -v.im, v.re } : C { v.im, -v.re };
    }

    /** a * b + c, rounded once in class 6 (the builtin becomes one instruction there). */
    static float fused (float a, float b, float c) noexcept { return __builtin_fmaf (a, b, c); }

    static float mulAdd (float a, float b, float c) noexcept
    {
        if constexpr (fuse)
            return fused (a, b, c);
        else
            return a * b + c;
    }
    static float mulSub (float a, float b, float c) noexcept
    {
        if constexpr (fuse)
            return fused (a, b, -c);
        else
            return a * b - c;
    }
    static float negMulAdd (float a, float b, float c) noexcept
    {
        if constexpr (fuse)
            return fused (-a, b, c);
        else
            return c - a * b;
    }

    /** a + 2b and a - 2b: one fused multiply-add by 2 in class 6, a doubling and a sum in class 5. */
    static float plusTwice (float a, float b) noexcept
    {
        if constexpr (fftClass == 6)
            return fused (2.0f, b, a);
        else
            return a + (b + b);
    }
    static float minusTwice (float a, float b) noexcept
    {
        if constexpr (fftClass == 6)
            return fused (-2.0f, b, a);
        else
            return a - (b + b);
    }

    /** sqrt(1/2) (a + b) and sqrt(1/2) (a - b); fused, each term is multiplied on its own. */
    static float halfSum (float a, float b) noexcept
    {
        return fuse ? mulAdd (smallSqrtHalf, a, smallSqrtHalf * b) : smallSqrtHalf * (a + b);
    }
    static float halfDifference (float a, float b) noexcept
    {
        return fuse ? mulSub (smallSqrtHalf, a, smallSqrtHalf * b) : smallSqrtHalf * (a - b);
    }

    /** v times W_8^q (q = 1, 3): e^(-i pi q / 4) forward, e^(+i pi q / 4) inverse. */
    template <bool inverse, int q>
    static C eighthTurn (C v) noexcept
    {
        if constexpr (! inverse && q == 1)
            return { halfSum (v.re, v.im), halfDifference (v.im, v.re) };
        else if constexpr (! inverse)
            return { halfDifference (v.im, v.re), halfDifference (-v.re, v.im) };
        else if constexpr (q == 1)
            return { halfDifference (v.re, v.im), halfSum (v.re, v.im) };
        else
            return { halfDifference (-v.re, v.im), halfDifference (v.re, v.im) };
    }

    /** DFT of L = 2, 4, 8 points b given its first layer sum[j] = b[j] + b[j + L/2], diff[j] = b[j] - b[j + L/2]. */
    template <int L, bool inverse>
    static inline __attribute__ ((always_inline)) void dftFromPairs (const C* sum, const C* diff, C* out) noexcept
    {
        if constexpr (L == 2)
        {
            out[0] = sum[0];
            out[1] = diff[0];
        }
        else if constexpr (L == 4)
        {
            const C turned = quarterTurn<inverse> (diff[1]);
            out[0] = add (sum[0], sum[1]);
            out[2] = sub (sum[0], sum[1]);
            out[1] = add (diff[0], turned);
            out[3] = sub (diff[0], turned);
        }
        else
        {
            // Radix-4 over the points n, n + 2, n + 4, n + 6 (lanes n = 0, 1), lane 1 turned by
            // W_8^q, then radix-2 across the lanes.
            C p[4][2];
#pragma GCC unroll 16
            for (int n = 0; n < 2; ++n)
            {
                const C turned = quarterTurn<inverse> (diff[n + 2]);
                p[0][n] = add (sum[n], sum[n + 2]);
                p[2][n] = sub (sum[n], sum[n + 2]);
                p[1][n] = add (diff[n], turned);
                p[3][n] = sub (diff[n], turned);
            }
            const C t[4] = { p[0][1], eighthTurn<inverse, 1> (p[1][1]), quarterTurn<inverse> (p[2][1]),
                             eighthTurn<inverse, 3> (p[3][1]) };
#pragma GCC unroll 16
            for (int q = 0; q < 4; ++q)
            {
                out[q] = add (p[q][0], t[q]);
                out[q + 4] = sub (p[q][0], t[q]);
            }
        }
    }

    /** z times W_n^i, W_n = e^(-2 pi i / n), 0 < i < n / 4. */
    template <int n>
    static C forwardTwiddle (C z, int i) noexcept
    {
        if (8 * i == n)
            return eighthTurn<false, 1> (z);
        const float c = unitRoots32.c[i * (32 / n)];
        const float s = unitRoots32.s[i * (32 / n)];
        return { mulAdd (z.re, c, z.im * s), mulSub (z.im, c, z.re * s) };
    }

    /** Packed spectrum of n = 4 .. 32 points from the first stage s[i] = x[i] + x[i + n/2] (i < n/2)
        and z[i] = (x[i] - x[i + n/2]) + i (x[i + 3n/4] - x[i + n/4]) (i < n/4). */
    template <int n>
    static inline __attribute__ ((always_inline)) void forward (const float* s, const C* z, float* X) noexcept
    {
        constexpr int quarter = n / 4;
        if constexpr (n == 4)
        {
            X[0] = s[0] + s[1];
            X[1] = s[0] - s[1];
            X[2] = z[0].re;
            X[3] = z[0].im;
            return;
        }
        else
        {
            // Even bins X(2k): the transform of n/2 points of s.
            float halfSums[n / 4];
            C halfDifferences[n / 8];
#pragma GCC unroll 16
            for (int i = 0; i < n / 4; ++i)
                halfSums[i] = s[i] + s[i + n / 4];
#pragma GCC unroll 16
            for (int i = 0; i < n / 8; ++i)
                halfDifferences[i] = { s[i] - s[i + n / 4], s[i + 3 * n / 8] - s[i + n / 8] };
            float even[n / 2];
            forward<n / 2> (halfSums, halfDifferences, even);
            X[0] = even[0];
            X[1] = even[1];
#pragma GCC unroll 16
            for (int k = 1; k < quarter; ++k)
            {
                X[4 * k] = even[2 * k];
                X[4 * k + 1] = even[2 * k + 1];
            }

            // Odd bins: bin 4k + 1 is Z[k], the DFT of z W_n^i; above n/2 it is the conjugate of bin n - 4k - 1.
            C turned[quarter];
            turned[0] = z[0];
#pragma GCC unroll 16
            for (int i = 1; i < quarter; ++i)
                turned[i] = forwardTwiddle<n> (z[i], i);
            C sums[quarter / 2], differences[quarter / 2];
#pragma GCC unroll 16
            for (int j = 0; j < quarter / 2; ++j)
            {
                sums[j] = add (turned[j], turned[j + quarter / 2]);
                differences[j] = sub (turned[j], turned[j + quarter / 2]);
            }
            C odd[quarter];
            dftFromPairs<quarter, false> (sums, differences, odd);
#pragma GCC unroll 16
            for (int k = 0; k < quarter; ++k)
            {
                const int bin = 4 * k + 1;
                if (bin < n / 2)
                {
                    X[2 * bin] = odd[k].re;
                    X[2 * bin + 1] = odd[k].im;
                }
                else
                {
                    X[2 * (n - bin)] = odd[k].re;
                    X[2 * (n - bin) + 1] = -odd[k].im;
                }
            }
        }
    }

    /** n = 4 .. 32 samples from a packed spectrum; `scaled` multiplies each first-stage value by scale. */
    template <int n, bool scaled>
    static inline __attribute__ ((always_inline)) void inverse (const float* X, float* x, float scale) noexcept
    {
        if constexpr (n == 4)
        {
            float a = X[0] + X[1];
            float b = X[0] - X[1];
            float re = X[2];
            float im = X[3];
            if (scaled)
            {
                a *= scale;
                b *= scale;
                re *= scale;
                im *= scale;
            }
            x[0] = plusTwice (a, re);
            x[2] = minusTwice (a, re);
            x[1] = minusTwice (b, im);
            x[3] = plusTwice (b, im);
        }
        else
        {
            constexpr int quarter = n / 4;
            // u: the inverse of n/2 points of the even bins.
            float even[n / 2];
            even[0] = X[0];
            even[1] = X[1];
#pragma GCC unroll 16
            for (int k = 1; k < quarter; ++k)
            {
                even[2 * k] = X[4 * k];
                even[2 * k + 1] = X[4 * k + 1];
            }
            float u[n / 2];
            inverse<n / 2, scaled> (even, u, scale);

            // Odd bins 4m + 1 (conjugates of bins below n/2 above it): their first layer pairs bin
            // a = 4j + 1 with bin n/2 - a.
            C sums[quarter / 2], differences[quarter / 2];
#pragma GCC unroll 16
            for (int j = 0; j < quarter / 2; ++j)
            {
                const int a = 4 * j + 1;
                const int b = n / 2 - a;
                sums[j] = { X[2 * a] + X[2 * b], X[2 * a + 1] - X[2 * b + 1] };
                differences[j] = { X[2 * a] - X[2 * b], X[2 * a + 1] + X[2 * b + 1] };
                if (scaled)
                {
                    sums[j] = { sums[j].re * scale, sums[j].im * scale };
                    differences[j] = { differences[j].re * scale, differences[j].im * scale };
                }
            }
            C y[quarter];
            dftFromPairs<quarter, true> (sums, differences, y);

            // w[i] = e^(2 pi i i / n) y[i]; x[i] = u[i] + 2 Re w[i], x[i + n/4] = u[i + n/4] - 2 Im w[i],
            // and the second half with the opposite signs. The factor 2 is a doubling or lies in sqrt(2).
#pragma GCC unroll 16
            for (int i = 0; i < quarter; ++i)
            {
                const float u0 = u[i];
                const float u1 = u[i + quarter];
                if (i == 0)
                {
                    x[0] = plusTwice (u0, y[0].re);
                    x[n / 2] = minusTwice (u0, y[0].re);
                    x[quarter] = minusTwice (u1, y[0].im);
                    x[3 * quarter] = plusTwice (u1, y[0].im);
                }
                else if (8 * i == n)
                {
                    const float p = y[i].re - y[i].im;
                    const float q = y[i].re + y[i].im;
                    x[i] = mulAdd (smallSqrtTwo, p, u0);
                    x[i + n / 2] = negMulAdd (smallSqrtTwo, p, u0);
                    x[i + quarter] = negMulAdd (smallSqrtTwo, q, u1);
                    x[i + 3 * quarter] = mulAdd (smallSqrtTwo, q, u1);
                }
                else
                {
                    const float c = unitRoots32.c[i * (32 / n)];
                    const float s = unitRoots32.s[i * (32 / n)];
                    const float re = mulSub (c, y[i].re, s * y[i].im);
                    const float im = mulAdd (c, y[i].im, s * y[i].re);
                    x[i] = plusTwice (u0, re);
                    x[i + n / 2] = minusTwice (u0, re);
                    x[i + quarter] = minusTwice (u1, im);
                    x[i + 3 * quarter] = plusTwice (u1, im);
                }
            }
        }
    }
};

/** Real forward kernel of n = 4 .. 32 points; class 6 fuses from 16 points on. */
template <int n, bool scaled>
inline __attribute__ ((always_inline)) void smallRealForward (const float* src, float* dst, float scale) noexcept
{
    using Graph = SmallRealGraph<fftClass == 6 && n >= 16>;
    float x[n];
#pragma GCC unroll 16
    for (int i = 0; i < n; ++i)
        x[i] = src[i];
    float s[n / 2];
    SmallComplex z[n / 4];
#pragma GCC unroll 16
    for (int i = 0; i < n / 2; ++i)
        s[i] = scaled ? (x[i] + x[i + n / 2]) * scale : x[i] + x[i + n / 2];
#pragma GCC unroll 16
    for (int i = 0; i < n / 4; ++i)
    {
        z[i] = { x[i] - x[i + n / 2], x[i + 3 * n / 4] - x[i + n / 4] };
        if (scaled)
            z[i] = { z[i].re * scale, z[i].im * scale };
    }
    float X[n];
    Graph::template forward<n> (s, z, X);
#pragma GCC unroll 16
    for (int i = 0; i < n; ++i)
        dst[i] = X[i];
}

template <int n, bool scaled>
inline __attribute__ ((always_inline)) void smallRealInverse (const float* src, float* dst, float scale) noexcept
{
    using Graph = SmallRealGraph<fftClass == 6 && n >= 16>;
    float X[n];
#pragma GCC unroll 16
    for (int i = 0; i < n; ++i)
        X[i] = src[i];
    float x[n];
    Graph::template inverse<n, scaled> (X, x, scale);
#pragma GCC unroll 16
    for (int i = 0; i < n; ++i)
        dst[i] = x[i];
}

// ---- complex kernels of 4 and 8 points: 128-bit registers, 8-byte stores ----

__m128 loadPoint (const float* p) noexcept { return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p)); }
void storePoint (float* p, __m128 v) noexcept { _mm_storel_pi (reinterpret_cast<__m64*> (p), v); }
__m128 swapParts128 (__m128 v) noexcept { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1)); }

/** -i times each complex value. */
__m128 minusI128 (__m128 v) noexcept { return _mm_xor_ps (swapParts128 (v), _mm_setr_ps (0.0f, -0.0f, 0.0f, -0.0f)); }

/** Radix-4 butterfly over four registers; y[q] = sum over p of v[p] W_4^(p q). */
template <bool inverse>
void butterfly4x128 (__m128 v0, __m128 v1, __m128 v2, __m128 v3, __m128* y) noexcept
{
    const __m128 a = _mm_add_ps (v0, v2);
    const __m128 b = _mm_sub_ps (v0, v2);
    const __m128 c = _mm_add_ps (v1, v3);
    const __m128 d = minusI128 (_mm_sub_ps (v1, v3));
    y[0] = _mm_add_ps (a, c);
    y[2] = _mm_sub_ps (a, c);
    y[1] = inverse ? _mm_sub_ps (b, d) : _mm_add_ps (b, d);
    y[3] = inverse ? _mm_add_ps (b, d) : _mm_sub_ps (b, d);
}

template <bool inverse, bool scaled>
void complexSmall4 (const float* src, float* dst, float scaleFactor) noexcept
{
    __m128 y[4];
    butterfly4x128<inverse> (loadPoint (src), loadPoint (src + 2), loadPoint (src + 4), loadPoint (src + 6), y);
    const __m128 scale = _mm_set1_ps (scaleFactor);
    for (int k = 0; k < 4; ++k)
        storePoint (dst + 2 * k, scaled ? _mm_mul_ps (y[k], scale) : y[k]);
}

template <bool inverse, bool scaled>
void complexSmall8 (const float* src, float* dst, float scaleFactor) noexcept
{
    // Register p holds the points 2p and 2p + 1: lane n of the radix-4 over n, n + 2, n + 4, n + 6.
    __m128 y[4];
    butterfly4x128<inverse> (_mm_loadu_ps (src), _mm_loadu_ps (src + 4), _mm_loadu_ps (src + 8), _mm_loadu_ps (src + 12), y);

    // Lane 1 of rows 1 and 3 in one register; W_8 and W_8^3 are sqrt(1/2) times the sum and the
    // difference of the parts, one multiplication by (r, r, -r, -r) for both.
    const __m128 odd = _mm_movehl_ps (y[3], y[1]);
    const __m128 signs = inverse ? _mm_setr_ps (-0.0f, 0.0f, 0.0f, -0.0f) : _mm_setr_ps (0.0f, -0.0f, -0.0f, 0.0f);
    const __m128 half = _mm_setr_ps (smallSqrtHalf, smallSqrtHalf, -smallSqrtHalf, -smallSqrtHalf);
    const __m128 turnedOdd = _mm_mul_ps (_mm_add_ps (odd, _mm_xor_ps (swapParts128 (odd), signs)), half);
    const __m128 quarter = minusI128 (_mm_movehl_ps (y[2], y[2]));
    const __m128 t[4] = { _mm_movehl_ps (y[0], y[0]), turnedOdd, quarter, _mm_movehl_ps (turnedOdd, turnedOdd) };

    const __m128 scale = _mm_set1_ps (scaleFactor);
    for (int q = 0; q < 4; ++q)
    {
        __m128 low, high;
        if (q == 2 && inverse)
        {
            low = _mm_sub_ps (y[q], t[q]);
            high = _mm_add_ps (y[q], t[q]);
        }
        else
        {
            low = _mm_add_ps (y[q], t[q]);
            high = _mm_sub_ps (y[q], t[q]);
        }
        storePoint (dst + 2 * q, scaled ? _mm_mul_ps (low, scale) : low);
        storePoint (dst + 2 * q + 8, scaled ? _mm_mul_ps (high, scale) : high);
    }
}

// ---- complex kernels of 16 and 32 points: four complex points per 256-bit register ----

template <class Ops>
struct SmallDft
{
    using V = __m256;
    using D = Dft64<Ops>;

    static bool whole (const float* src, const float* dst) noexcept
    {
        return ((reinterpret_cast<std::uintptr_t> (src) | reinterpret_cast<std::uintptr_t> (dst)) & 31) == 0;
    }

    static V load (const float* p, bool aligned) noexcept
    {
        return aligned ? _mm256_load_ps (p) : _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (p)), _mm_loadu_ps (p + 4), 1);
    }

    static void store (float* p, V v, bool aligned) noexcept
    {
        if (aligned)
        {
            _mm256_store_ps (p, v);
        }
        else
        {
            _mm_storeu_ps (p, _mm256_castps256_ps128 (v));
            _mm_storeu_ps (p + 4, _mm256_extractf128_ps (v, 1));
        }
    }

    /** Radix-4 butterfly of whole vectors from the first layer a = v0 + v2, b = v0 - v2, c = v1 + v3, d = v1 - v3. */
    template <bool inverse>
    static void butterfly4 (V a, V b, V c, V d, V* y) noexcept
    {
        const V turned = D::rho (d);
        y[0] = Ops::add (a, c);
        y[2] = Ops::sub (a, c);
        y[1] = inverse ? Ops::sub (b, turned) : Ops::add (b, turned);
        y[3] = inverse ? Ops::add (b, turned) : Ops::sub (b, turned);
    }

    template <bool inverse>
    static void butterfly4 (V* v) noexcept
    {
        butterfly4<inverse> (Ops::add (v[0], v[2]), Ops::sub (v[0], v[2]), Ops::add (v[1], v[3]), Ops::sub (v[1], v[3]), v);
    }

    /** 16 points as 4 x 4: columns, twiddles, transposition, rows; natural order at both ends. */
    template <bool inverse, bool scaled>
    static inline __attribute__ ((always_inline)) void run16 (const float* src, float* dst, float scaleFactor) noexcept
    {
        const bool aligned = whole (src, dst);
        V y[4];
        for (int p = 0; p < 4; ++p)
            y[p] = load (src + 8 * p, aligned);
        butterfly4<inverse> (y);
        for (int q = 1; q < 4; ++q)
            y[q] = D::template rotate<inverse> (y[q], twiddlePairs16[q - 1]);
        D::transpose4 (y[0], y[1], y[2], y[3]);
        butterfly4<inverse> (y);
        const V scale = Ops::set1 (scaleFactor);
        for (int r = 0; r < 4; ++r)
            store (dst + 8 * r, scaled ? Ops::mul (y[r], scale) : y[r], aligned);
    }

    /** 32 points as 4 x 8: radix-4 over b (n = a + 8b), twiddles W_32^(a c), transposition, 8-point
        transforms over a; the scale enters with the first additions. */
    template <bool inverse, bool scaled>
    static inline __attribute__ ((always_inline)) void run32 (const float* src, float* dst, float scaleFactor) noexcept
    {
        const bool aligned = whole (src, dst);
        V x[8]; // x[2b + g] holds the points 8b + 4g .. 8b + 4g + 3
        for (int i = 0; i < 8; ++i)
            x[i] = load (src + 8 * i, aligned);

        const V scale = Ops::set1 (scaleFactor);
        V v[8]; // v[a] holds Z[a][0 .. 3] after the transposition
        for (int g = 0; g < 2; ++g)
        {
            V a, b, c, d;
            if (scaled)
            {
                V t = Ops::mul (scale, x[4 + g]);
                a = Ops::mulAdd (scale, x[g], t);
                b = Ops::mulSub (scale, x[g], t);
                t = Ops::mul (scale, x[6 + g]);
                c = Ops::mulAdd (scale, x[2 + g], t);
                d = Ops::mulSub (scale, x[2 + g], t);
            }
            else
            {
                a = Ops::add (x[g], x[4 + g]);
                b = Ops::sub (x[g], x[4 + g]);
                c = Ops::add (x[2 + g], x[6 + g]);
                d = Ops::sub (x[2 + g], x[6 + g]);
            }
            V* y = v + 4 * g;
            butterfly4<inverse> (a, b, c, d, y);
            for (int q = 1; q < 4; ++q)
                y[q] = D::template rotate<inverse> (y[q], twiddlePairs32[3 * g + q - 1]);
            D::transpose4 (y[0], y[1], y[2], y[3]);
        }

        V s[4], e[4];
        for (int j = 0; j < 4; ++j)
        {
            s[j] = Ops::add (v[j], v[j + 4]);
            e[j] = Ops::sub (v[j], v[j + 4]);
        }
        V out[8];
        V even[4];
        butterfly4<inverse> (Ops::add (s[0], s[2]), Ops::sub (s[0], s[2]), Ops::add (s[1], s[3]), Ops::sub (s[1], s[3]), even);
        for (int k = 0; k < 4; ++k)
            out[2 * k] = even[k];

        const V half = Ops::bits (0x3F3504F3u);
        const V rd1 = Ops::mul (half, e[1]);
        const V p = Ops::negMulAdd (half, e[3], rd1);
        const V q = Ops::mulAdd (half, e[3], rd1);
        const V plus = Ops::add (e[0], p);
        const V minus = Ops::sub (e[0], p);
        const V turnedPlus = D::rho (Ops::add (e[2], q));
        const V turnedMinus = D::rho (Ops::sub (e[2], q));
        out[1] = inverse ? Ops::sub (plus, turnedPlus) : Ops::add (plus, turnedPlus);
        out[7] = inverse ? Ops::add (plus, turnedPlus) : Ops::sub (plus, turnedPlus);
        out[3] = inverse ? Ops::add (minus, turnedMinus) : Ops::sub (minus, turnedMinus);
        out[5] = inverse ? Ops::sub (minus, turnedMinus) : Ops::add (minus, turnedMinus);

        for (int k = 0; k < 8; ++k)
            store (dst + 8 * k, out[k], aligned);
    }
};
} // namespace

void realFftSmallInverse2 (const float* src, float* dst) noexcept { smallRealInverse<4, false> (src, dst, 1.0f); }
void realFftSmallForward3 (const float* src, float* dst) noexcept { smallRealForward<8, false> (src, dst, 1.0f); }
void realFftSmallForward4 (const float* src, float* dst) noexcept { smallRealForward<16, false> (src, dst, 1.0f); }
void realFftSmallForward5 (const float* src, float* dst) noexcept { smallRealForward<32, false> (src, dst, 1.0f); }
void realFftSmallInverse3 (const float* src, float* dst) noexcept { smallRealInverse<8, false> (src, dst, 1.0f); }
void realFftSmallInverse4 (const float* src, float* dst) noexcept { smallRealInverse<16, false> (src, dst, 1.0f); }
void realFftSmallInverse5 (const float* src, float* dst) noexcept { smallRealInverse<32, false> (src, dst, 1.0f); }
void realFftSmallForwardScaled3 (const float* src, float* dst, float scale) noexcept { smallRealForward<8, true> (src, dst, scale); }
void realFftSmallForwardScaled4 (const float* src, float* dst, float scale) noexcept { smallRealForward<16, true> (src, dst, scale); }
void realFftSmallForwardScaled5 (const float* src, float* dst, float scale) noexcept { smallRealForward<32, true> (src, dst, scale); }
void realFftSmallInverseScaled3 (const float* src, float* dst, float scale) noexcept { smallRealInverse<8, true> (src, dst, scale); }
void realFftSmallInverseScaled4 (const float* src, float* dst, float scale) noexcept { smallRealInverse<16, true> (src, dst, scale); }
void realFftSmallInverseScaled5 (const float* src, float* dst, float scale) noexcept { smallRealInverse<32, true> (src, dst, scale); }

void complexFftSmallForward2 (const float* src, float* dst) noexcept { complexSmall4<false, false> (src, dst, 1.0f); }
void complexFftSmallForward3 (const float* src, float* dst) noexcept { complexSmall8<false, false> (src, dst, 1.0f); }
void complexFftSmallForward4 (const float* src, float* dst) noexcept { SmallDft<FftOps>::run16<false, false> (src, dst, 1.0f); }
void complexFftSmallForward5 (const float* src, float* dst) noexcept { SmallDft<FftOps>::run32<false, false> (src, dst, 1.0f); }
void complexFftSmallInverse2 (const float* src, float* dst) noexcept { complexSmall4<true, false> (src, dst, 1.0f); }
void complexFftSmallInverse3 (const float* src, float* dst) noexcept { complexSmall8<true, false> (src, dst, 1.0f); }
void complexFftSmallInverse4 (const float* src, float* dst) noexcept { SmallDft<FftOps>::run16<true, false> (src, dst, 1.0f); }
void complexFftSmallInverse5 (const float* src, float* dst) noexcept { SmallDft<FftOps>::run32<true, false> (src, dst, 1.0f); }
void complexFftSmallForwardScaled2 (const float* src, float* dst, float scale) noexcept { complexSmall4<false, true> (src, dst, scale); }
void complexFftSmallForwardScaled3 (const float* src, float* dst, float scale) noexcept { complexSmall8<false, true> (src, dst, scale); }
void complexFftSmallForwardScaled4 (const float* src, float* dst, float scale) noexcept
{
    SmallDft<FftOps>::run16<false, true> (src, dst, scale);
}
void complexFftSmallForwardScaled5 (const float* src, float* dst, float scale) noexcept
{
    SmallDft<FftOps>::run32<false, true> (src, dst, scale);
}
void complexFftSmallInverseScaled2 (const float* src, float* dst, float scale) noexcept { complexSmall4<true, true> (src, dst, scale); }
void complexFftSmallInverseScaled3 (const float* src, float* dst, float scale) noexcept { complexSmall8<true, true> (src, dst, scale); }
void complexFftSmallInverseScaled4 (const float* src, float* dst, float scale) noexcept
{
    SmallDft<FftOps>::run16<true, true> (src, dst, scale);
}
void complexFftSmallInverseScaled5 (const float* src, float* dst, float scale) noexcept
{
    SmallDft<FftOps>::run32<true, true> (src, dst, scale);
}
