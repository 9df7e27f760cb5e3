// Whole complex FFT of classes 5 and 6 for 2^7 .. 2^18 points, decimation in time: a first
// radix-4 pass fused with the bit reversal (interleaved source, split-by-4 out), a second radix-4
// pass into the split-by-8 layout (8 real parts, then 8 imaginary parts per 8 points), radix-4/8
// passes in place on that layout, and a last pass out to interleaved points (or, for the pass
// routines, split-by-8). Above 2048 points the early passes run block by block on 2048 points,
// so that they stay in the first-level cache. One template over the 256-bit ops: only the
// twiddle products fuse in class 6. Included inside the class namespace.

namespace
{
using FftVector = __m256;

/** The real and imaginary parts of 8 points. */
struct Points8
{
    FftVector re;
    FftVector im;
};

inline bool isAligned32 (const void* p) noexcept { return (reinterpret_cast<std::uintptr_t> (p) & 31) == 0; }

inline void storeInterleaved (float* p, Points8 v) noexcept
{
    const FftVector lo = _mm256_unpacklo_ps (v.re, v.im);
    const FftVector hi = _mm256_unpackhi_ps (v.re, v.im);
    _mm256_storeu_ps (p, _mm256_permute2f128_ps (lo, hi, 0x20));
    _mm256_storeu_ps (p + 8, _mm256_permute2f128_ps (lo, hi, 0x31));
}

inline Points8 loadSplit (const float* p) noexcept { return { _mm256_load_ps (p), _mm256_load_ps (p + 8) }; }

inline void storeSplit (float* p, Points8 v) noexcept
{
    _mm256_store_ps (p, v.re);
    _mm256_store_ps (p + 8, v.im);
}

/** Transposes the 8 x 8 floats of r[0..7] in place (r[i] lane j becomes r[j] lane i). */
inline void transpose8 (FftVector* r) noexcept
{
    const FftVector t0 = _mm256_unpacklo_ps (r[0], r[1]);
    const FftVector t1 = _mm256_unpackhi_ps (r[0], r[1]);
    const FftVector t2 = _mm256_unpacklo_ps (r[2], r[3]);
    const FftVector t3 = _mm256_unpackhi_ps (r[2], r[3]);
    const FftVector t4 = _mm256_unpacklo_ps (r[4], r[5]);
    const FftVector t5 = _mm256_unpackhi_ps (r[4], r[5]);
    const FftVector t6 = _mm256_unpacklo_ps (r[6], r[7]);
    const FftVector t7 = _mm256_unpackhi_ps (r[6], r[7]);
    const FftVector s0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
    const FftVector s1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
    const FftVector s2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
    const FftVector s3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
    const FftVector s4 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (1, 0, 1, 0));
    const FftVector s5 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (3, 2, 3, 2));
    const FftVector s6 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (1, 0, 1, 0));
    const FftVector s7 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (3, 2, 3, 2));
    r[0] = _mm256_permute2f128_ps (s0, s4, 0x20);
    r[1] = _mm256_permute2f128_ps (s1, s5, 0x20);
    r[2] = _mm256_permute2f128_ps (s2, s6, 0x20);
    r[3] = _mm256_permute2f128_ps (s3, s7, 0x20);
    r[4] = _mm256_permute2f128_ps (s0, s4, 0x31);
    r[5] = _mm256_permute2f128_ps (s1, s5, 0x31);
    r[6] = _mm256_permute2f128_ps (s2, s6, 0x31);
    r[7] = _mm256_permute2f128_ps (s3, s7, 0x31);
}

constexpr std::size_t fftBlockPoints = 2048;

/** Up to this many points the first two passes run as one (16 source runs per step); above, the
    16 runs and the whole buffer they write leave the first-level cache, and the first pass runs
    alone with the second inside each block. */
constexpr std::size_t fusedPassesPoints = 4096;

template <class Ops, bool inverse>
struct WholeFft
{
    using V = FftVector;

    static V add (V a, V b) noexcept { return Ops::add (a, b); }
    static V sub (V a, V b) noexcept { return Ops::sub (a, b); }

    /** x times the table's twiddle (wr, wi) = (cos, -sin) forward, times its conjugate inverse. */
    static Points8 turn (Points8 x, V wr, V wi) noexcept
    {
        const V pr = Ops::mul (wr, x.re);
        const V pi = Ops::mul (wr, x.im);
        if (! inverse)
            return { Ops::negMulAdd (wi, x.im, pr), Ops::mulAdd (wi, x.re, pi) };
        return { Ops::mulAdd (wi, x.im, pr), Ops::negMulAdd (wi, x.re, pi) };
    }

    /** turn by the twiddle record at `record`. Each part of the twiddle is loaded once into a
        register: left to itself the compiler folds the load into both products that use it,
        which doubles the twiddle loads of a pass. */
    static Points8 turn (Points8 x, const float* record) noexcept
    {
        V wr = _mm256_load_ps (record);
        V wi = _mm256_load_ps (record + 8);
        __asm__ ("" : "+x"(wr), "+x"(wi));
        return turn (x, wr, wi);
    }

    static Points8 plus (Points8 a, Points8 b) noexcept { return { add (a.re, b.re), add (a.im, b.im) }; }
    static Points8 minus (Points8 a, Points8 b) noexcept { return { sub (a.re, b.re), sub (a.im, b.im) }; }

    /** a - i b forward, a + i b inverse. */
    static Points8 minusI (Points8 a, Points8 b) noexcept
    {
        if (! inverse)
            return { add (a.re, b.im), sub (a.im, b.re) };
        return { sub (a.re, b.im), add (a.im, b.re) };
    }

    /** a + i b forward, a - i b inverse. */
    static Points8 plusI (Points8 a, Points8 b) noexcept
    {
        if (! inverse)
            return { sub (a.re, b.im), add (a.im, b.re) };
        return { add (a.re, b.im), sub (a.im, b.re) };
    }

    /** Four-point DFT of d[0..3] (digit order) into y[0..3]. */
    static void radix4 (const Points8* d, Points8* y) noexcept
    {
        radix4Join (plus (d[0], d[2]), minus (d[0], d[2]), plus (d[1], d[3]), minus (d[1], d[3]), y);
    }

    /** radix4 on the inputs in (u) (digit u), the odd digits loaded and summed before the even
        ones are loaded. */
    template <class Input>
    static inline __attribute__ ((always_inline)) void radix4Streamed (Input in, Points8* y) noexcept
    {
        const Points8 d1 = in (1), d3 = in (3);
        const Points8 s13 = plus (d1, d3);
        const Points8 d13 = minus (d1, d3);
        const Points8 d0 = in (0), d2 = in (2);
        radix4Join (plus (d0, d2), minus (d0, d2), s13, d13, y);
    }

    /** The four outputs of a four-point DFT from the sums and differences of its even and odd digits. */
    static void radix4Join (Points8 s02, Points8 d02, Points8 s13, Points8 d13, Points8* y) noexcept
    {
        y[0] = plus (s02, s13);
        y[1] = minusI (d02, d13);
        y[2] = minus (s02, s13);
        y[3] = plusI (d02, d13);
    }

    /** Eight-point DFT of d[0..7]: two four-point DFTs over the even and odd digits, joined by W8^v. */
    static void radix8 (const Points8* d, Points8* y) noexcept
    {
        radix8Streamed ([d] (int u) { return d[u]; }, [y] (int v, Points8 x) { y[v] = x; });
    }

    /** radix8 on the inputs in (u) (digit u), giving output v to out (v, value): the odd half first,
        then the even half, each output going out as soon as it is made, so that at most the four
        rotated odd outputs and the even half's sums are live at once. */
    template <class Input, class Sink>
    static inline __attribute__ ((always_inline)) void radix8Streamed (Input in, Sink out) noexcept
    {
        Points8 w[4];
        {
            const Points8 odd[4] = { in (1), in (3), in (5), in (7) };
            Points8 o[4];
            radix4 (odd, o);
            const V root = Ops::bits (0x3F3504F4u);
            const V negRoot = Ops::bits (0xBF3504F4u);
            w[0] = o[0];
            const V sum1 = add (o[1].re, o[1].im);
            const V diff1 = sub (o[1].im, o[1].re);
            const V sum3 = add (o[3].re, o[3].im);
            const V diff3 = sub (o[3].im, o[3].re);
            if (! inverse)
            {
                w[1] = { Ops::mul (sum1, root), Ops::mul (diff1, root) };
                w[2] = { o[2].im, _mm256_xor_ps (o[2].re, Ops::bits (0x80000000u)) };
                w[3] = { Ops::mul (diff3, root), Ops::mul (sum3, negRoot) };
            }
            else
            {
                w[1] = { Ops::mul (diff1, negRoot), Ops::mul (sum1, root) };
                w[2] = { _mm256_xor_ps (o[2].im, Ops::bits (0x80000000u)), o[2].re };
                w[3] = { Ops::mul (sum3, negRoot), Ops::mul (diff3, negRoot) };
            }
        }
        const Points8 d0 = in (0), d2 = in (2), d4 = in (4), d6 = in (6);
        const Points8 s04 = plus (d0, d4);
        const Points8 s26 = plus (d2, d6);
        const Points8 e0 = plus (s04, s26);
        out (0, plus (e0, w[0]));
        out (4, minus (e0, w[0]));
        const Points8 e2 = minus (s04, s26);
        out (2, plus (e2, w[2]));
        out (6, minus (e2, w[2]));
        const Points8 d04 = minus (d0, d4);
        const Points8 d26 = minus (d2, d6);
        const Points8 e1 = minusI (d04, d26);
        out (1, plus (e1, w[1]));
        out (5, minus (e1, w[1]));
        const Points8 e3 = plusI (d04, d26);
        out (3, plus (e3, w[3]));
        out (7, minus (e3, w[3]));
    }

    /** Radix-4 butterflies of 4 consecutive points a, c, b, d (or, fused with the bit reversal,
        of a..d gathered from the quarters) as 8 lanes, out as split-by-4 rows of each lane. */
    static void firstButterflies (const Points8* q, FftVector* rows) noexcept
    {
        const Points8 d[4] = { q[0], q[1], q[2], q[3] };
        Points8 y[4];
        radix4 (d, y);
        for (int v = 0; v < 4; ++v)
        {
            rows[v] = y[v].re;
            rows[4 + v] = y[v].im;
        }
        transpose8 (rows);
    }

    /** Radix-4 butterflies of a, b, c, d (four interleaved points each, one per group): the same
        sums as radix4, taken on the interleaved points, so that no deinterleaving precedes them.
        Out as parts[0], parts[1]: the real, imaginary parts of the four outputs of group 0 (low
        half) and group 2 (high half); parts[2], parts[3] those of groups 1 and 3. */
    static void interleavedButterflies (V a, V b, V c, V d, V* parts) noexcept
    {
        const V s02 = add (a, c);
        const V d02 = sub (a, c);
        const V s13 = add (b, d);
        const V d13 = sub (b, d);
        // addsub (x, y) is x - y on real parts, x + y on imaginary parts: with y = (Im, Re) of d13
        // it gives d02 + i d13, with y = -(Im, Re) of d13 it gives d02 - i d13.
        const V swapped = _mm256_permute_ps (d13, _MM_SHUFFLE (2, 3, 0, 1));
        const V negated = _mm256_xor_ps (swapped, Ops::bits (0x80000000u));
        const V y0 = add (s02, s13);
        const V y1 = _mm256_addsub_ps (d02, inverse ? swapped : negated);
        const V y2 = sub (s02, s13);
        const V y3 = _mm256_addsub_ps (d02, inverse ? negated : swapped);

        const V lo01 = _mm256_unpacklo_ps (y0, y1);
        const V hi01 = _mm256_unpackhi_ps (y0, y1);
        const V lo23 = _mm256_unpacklo_ps (y2, y3);
        const V hi23 = _mm256_unpackhi_ps (y2, y3);
        parts[0] = _mm256_shuffle_ps (lo01, lo23, _MM_SHUFFLE (1, 0, 1, 0));
        parts[1] = _mm256_shuffle_ps (lo01, lo23, _MM_SHUFFLE (3, 2, 3, 2));
        parts[2] = _mm256_shuffle_ps (hi01, hi23, _MM_SHUFFLE (1, 0, 1, 0));
        parts[3] = _mm256_shuffle_ps (hi01, hi23, _MM_SHUFFLE (3, 2, 3, 2));
    }

    /** The split-by-4 rows of two groups from their parts: low halves to `low`, high halves to `high`. */
    static void storeRowHalves (float* low, float* high, V re, V im) noexcept
    {
        _mm_store_ps (low, _mm256_castps256_ps128 (re));
        _mm_store_ps (low + 4, _mm256_castps256_ps128 (im));
        _mm_store_ps (high, _mm256_extractf128_ps (re, 1));
        _mm_store_ps (high + 4, _mm256_extractf128_ps (im, 1));
    }

    /** First pass fused with the bit reversal: source (interleaved, natural order) to buf, split-by-4.
        The butterflies run on the interleaved points and their outputs go out in 128-bit halves,
        which leaves 13 shuffles per four groups of the 20 that deinterleaving and an 8 x 8
        transposition took. */
    static void firstPass (const float* src, float* buf, std::size_t n, const std::int32_t* index) noexcept
    {
        static const int reversed3[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
        const std::size_t eighth = n / 8;
        std::size_t base = 0;
        for (std::size_t step = 0;;)
        {
            // Run q holds points base + q n/8 + t, t = 0..7, in two vectors of four.
            V runs[8][2];
            for (int q = 0; q < 8; ++q)
            {
                const float* p = src + 2 * (base + q * eighth);
                runs[q][0] = _mm256_loadu_ps (p);
                runs[q][1] = _mm256_loadu_ps (p + 8);
            }

            // Group base + t takes runs 0, 2, 4, 6 as a, b, c, d and its row goes to the first half
            // of the 16 floats at position reversed3[t] n/8 + 8 step; group base + n/8 + t takes
            // runs 1, 3, 5, 7 and its row goes to the second half.
            for (int h = 0; h < 2; ++h)
            {
                V partsA[4], partsB[4];
                interleavedButterflies (runs[0][h], runs[2][h], runs[4][h], runs[6][h], partsA);
                interleavedButterflies (runs[1][h], runs[3][h], runs[5][h], runs[7][h], partsB);
                for (int e = 0; e < 2; ++e)
                {
                    float* low = buf + 2 * (8 * step + reversed3[4 * h + e] * eighth);
                    float* high = buf + 2 * (8 * step + reversed3[4 * h + e + 2] * eighth);
                    storeRowHalves (low, high, partsA[2 * e], partsA[2 * e + 1]);
                    storeRowHalves (low + 8, high + 8, partsB[2 * e], partsB[2 * e + 1]);
                }
            }

            ++step;
            const std::int32_t next = index[16 * step];
            if (next == 0)
                break;
            base = 4 * static_cast<std::size_t> (next);
        }
    }

    /** The first two passes in one, fused with the bit reversal: source (interleaved, natural
        order) to buf, split-by-8, each 16-point block transformed. A step takes the 16 runs of 8
        points at base + q n/16 (q = 0..15): the first radix-4 stage runs on the interleaved points
        of runs q1, q1 + 4, q1 + 8, q1 + 12 and leaves each group's four outputs as the lanes of a
        128-bit half, which is the second pass's layout; the second stage and its twiddles (the
        span-4 records) follow in registers, so that the split-by-4 rows never go through memory. */
    static void firstTwoPasses (const float* src, float* buf, std::size_t n, const std::int32_t* index,
                                const float* table) noexcept
    {
        static const int reversed3[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
        V w[6];
        loadSpanFourTwiddles (table, w);
        const std::size_t sixteenth = n / 16;
        const std::size_t eighth = n / 8;
        // From 2048 points on, source and buffer no longer both fit the first-level cache, and
        // the scattered runs of the next step are fetched ahead.
        const bool prefetch = n >= fftBlockPoints;
        std::size_t base = 0;
        for (std::size_t step = 0;;)
        {
            const std::int32_t next = index[32 * (step + 1)];
            if (prefetch)
            {
                const float* ahead = src + 8 * static_cast<std::size_t> (next);
                for (int q = 0; q < 16; ++q)
                    _mm_prefetch (reinterpret_cast<const char*> (ahead + 2 * q * sixteenth), _MM_HINT_T0);
            }
            for (int h = 0; h < 2; ++h)
            {
                // parts[q1]: the stage-1 outputs of runs q1 + 4 q2 for the points base + 4h + t.
                V parts[4][4];
                for (int q1 = 0; q1 < 4; ++q1)
                {
                    const float* p = src + 2 * (base + q1 * sixteenth) + 8 * h;
                    interleavedButterflies (_mm256_loadu_ps (p), _mm256_loadu_ps (p + 8 * sixteenth),
                                            _mm256_loadu_ps (p + 16 * sixteenth), _mm256_loadu_ps (p + 24 * sixteenth),
                                            parts[q1]);
                }
                // Groups 4h, 4h + 2 (e = 0) and 4h + 1, 4h + 3 (e = 1), in the low and high halves.
                for (int e = 0; e < 2; ++e)
                {
                    const Points8 d[4] = { { parts[0][2 * e], parts[0][2 * e + 1] },
                                           turn ({ parts[1][2 * e], parts[1][2 * e + 1] }, w[0], w[1]),
                                           turn ({ parts[2][2 * e], parts[2][2 * e + 1] }, w[2], w[3]),
                                           turn ({ parts[3][2 * e], parts[3][2 * e + 1] }, w[4], w[5]) };
                    Points8 y[4];
                    radix4 (d, y);
                    float* low = buf + 2 * (16 * step + reversed3[4 * h + e] * eighth);
                    float* high = buf + 2 * (16 * step + reversed3[4 * h + e + 2] * eighth);
                    storeSpanFourOutputs (y, low, high);
                }
            }

            ++step;
            if (next == 0)
                break;
            base = 4 * static_cast<std::size_t> (next);
        }
    }

    /** First pass of the pass routines on bit-reversed data: 4 consecutive points a, c, b, d. */
    static void firstPassInPlace (const float* data, float* buf, std::size_t points) noexcept
    {
        for (std::size_t g = 0; g < points; g += 32)
        {
            FftVector rows[8];
            for (int i = 0; i < 8; ++i)
                rows[i] = _mm256_loadu_ps (data + 2 * g + 8 * i);
            transpose8 (rows);
            // rows: a.re, a.im, c.re, c.im, b.re, b.im, d.re, d.im over 8 groups of 4 points.
            const Points8 q[4] = { { rows[0], rows[1] }, { rows[4], rows[5] }, { rows[2], rows[3] }, { rows[6], rows[7] } };
            FftVector out[8];
            firstButterflies (q, out);
            for (int i = 0; i < 8; ++i)
                _mm256_store_ps (buf + 2 * g + 8 * i, out[i]);
        }
    }

    static FftVector loadHalves (const float* lo, const float* hi) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_load_ps (lo)), _mm_load_ps (hi), 1);
    }

    /** The twiddles of span 4 (the table's first 24 floats), each record of 4 over both halves:
        w[0], w[1] the cosines and negated sines of W16^k, w[2], w[3] of W16^2k, w[4], w[5] of W16^3k. */
    static void loadSpanFourTwiddles (const float* table, V* w) noexcept
    {
        for (int j = 0; j < 6; ++j)
            w[j] = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (table + 4 * j));
    }

    /** The outputs of a radix-4 step on span 4 whose lanes are (4 points of one group | 4 of
        another): the low halves to the 16 points at `low`, the high halves to those at `high`,
        split-by-8. */
    static void storeSpanFourOutputs (const Points8* y, float* low, float* high) noexcept
    {
        _mm256_store_ps (low, _mm256_permute2f128_ps (y[0].re, y[1].re, 0x20));
        _mm256_store_ps (low + 8, _mm256_permute2f128_ps (y[0].im, y[1].im, 0x20));
        _mm256_store_ps (low + 16, _mm256_permute2f128_ps (y[2].re, y[3].re, 0x20));
        _mm256_store_ps (low + 24, _mm256_permute2f128_ps (y[2].im, y[3].im, 0x20));
        _mm256_store_ps (high, _mm256_permute2f128_ps (y[0].re, y[1].re, 0x31));
        _mm256_store_ps (high + 8, _mm256_permute2f128_ps (y[0].im, y[1].im, 0x31));
        _mm256_store_ps (high + 16, _mm256_permute2f128_ps (y[2].re, y[3].re, 0x31));
        _mm256_store_ps (high + 24, _mm256_permute2f128_ps (y[2].im, y[3].im, 0x31));
    }

    /** Second pass: radix 4 on span 4, split-by-4 in, split-by-8 out, in place, two groups of 16 per step. */
    static void secondPass (float* buf, std::size_t points, const float* table) noexcept
    {
        V w[6];
        loadSpanFourTwiddles (table, w);
        for (std::size_t pos = 0; pos < points; pos += 32)
        {
            float* g0 = buf + 2 * pos;
            float* g1 = g0 + 32;
            Points8 p[4];
            for (int j = 0; j < 4; ++j)
                p[j] = { loadHalves (g0 + 8 * j, g1 + 8 * j), loadHalves (g0 + 8 * j + 4, g1 + 8 * j + 4) };
            const Points8 d[4] = { p[0], turn (p[2], w[0], w[1]), turn (p[1], w[2], w[3]), turn (p[3], w[4], w[5]) };
            Points8 y[4];
            radix4 (d, y);
            storeSpanFourOutputs (y, g0, g1);
        }
    }

    /** Where the outputs of a pass go: split-by-8 in place, or interleaved into `out`. */
    enum class Output
    {
        split,
        interleaved
    };

    /** One radix-R pass on span `span` over `points` positions of buf (split-by-8); the outputs
        go to the same positions of `out` (buf itself unless the last pass writes elsewhere). */
    template <int radix>
    static void pass (const float* buf, float* out, std::size_t points, std::size_t span, const float* table,
                      Output layout) noexcept
    {
        static const int digit8[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
        static const int digit4[4] = { 0, 2, 1, 3 };
        const std::size_t groupPoints = radix * span;
        for (std::size_t group = 0; group < points; group += groupPoints)
        {
            const float* record = table;
            for (std::size_t k = 0; k < span; k += 8, record += 16 * (radix - 1))
            {
                const std::size_t first = group + k;
                const auto input = [&] (int u) __attribute__ ((always_inline)) {
                    const int p = radix == 8 ? digit8[u] : digit4[u];
                    const Points8 x = loadSplit (buf + 2 * (first + p * span));
                    return u == 0 ? x : turn (x, record + 16 * (u - 1));
                };
                const auto output = [&] (int v, Points8 y) __attribute__ ((always_inline)) {
                    float* at = out + 2 * (first + v * span);
                    if (layout == Output::interleaved)
                        storeInterleaved (at, y);
                    else
                        storeSplit (at, y);
                };
                if constexpr (radix == 8)
                {
                    Points8 y[8];
                    radix8Streamed (input, [&y] (int v, Points8 x) { y[v] = x; });
                    for (int v = 0; v < 8; ++v)
                        output (v, y[v]);
                }
                else
                {
                    Points8 y[4];
                    radix4Streamed (input, y);
                    for (int v = 0; v < 4; ++v)
                        output (v, y[v]);
                }
            }
        }
    }

    /** Passes of one 2048-point block after the first; returns the twiddles that follow them. */
    static const float* blockPasses (float* block, bool oddOrder, const float* table, bool runSecondPass = true) noexcept
    {
        if (runSecondPass)
            secondPass (block, fftBlockPoints, table);
        const float* record = table + 24;
        std::size_t span = 16;
        if (oddOrder)
        {
            pass<8> (block, block, fftBlockPoints, span, record, Output::split);
            record += 14 * span;
            span *= 8;
        }
        const std::size_t end = oddOrder ? 2048 : 1024;
        while (span < end)
        {
            pass<4> (block, block, fftBlockPoints, span, record, Output::split);
            record += 6 * span;
            span *= 4;
        }
        return record;
    }

    /** Every pass after the first on buf (split-by-4 in); the last pass writes `out` in `layout`.
        Without runSecondPass buf already holds the first two passes (split-by-8, firstTwoPasses). */
    static void laterPasses (float* buf, float* out, std::size_t n, const float* table, Output layout,
                             bool runSecondPass = true) noexcept
    {
        const float* record = table + 24;
        std::size_t span = 16;
        if (n <= fftBlockPoints)
        {
            if (runSecondPass)
                secondPass (buf, n, table);
        }
        else
        {
            int order = 0;
            while ((std::size_t { 1 } << order) < n)
                ++order;
            for (std::size_t start = 0; start < n; start += fftBlockPoints)
                record = blockPasses (buf + 2 * start, (order & 1) != 0, table, runSecondPass);
            span = (order & 1) != 0 ? 2048 : 1024;
        }

        for (;;)
        {
            const std::size_t groups = n / span;
            if (groups == 4)
            {
                pass<4> (buf, out, n, span, record, layout);
                return;
            }
            if (groups == 8)
            {
                pass<8> (buf, out, n, span, record, layout);
                return;
            }
            if (groups > 16 && span == 16)
            {
                pass<8> (buf, buf, n, span, record, Output::split);
                record += 14 * span;
                span *= 8;
            }
            else
            {
                pass<4> (buf, buf, n, span, record, Output::split);
                record += 6 * span;
                span *= 4;
            }
        }
    }

    /** The whole transform from src to dst; the last pass writes dst in `layout`. */
    static void whole (const float* src, float* dst, std::size_t n, const float* table, const std::int32_t* index,
                       float* work, Output layout = Output::interleaved) noexcept
    {
        float* buf = (src != dst && isAligned32 (dst)) ? dst : work;
        if (n <= fusedPassesPoints)
        {
            firstTwoPasses (src, buf, n, index, table);
            laterPasses (buf, dst, n, table, layout, false);
            return;
        }
        firstPass (src, buf, n, index);
        laterPasses (buf, dst, n, table, layout);
    }

    static void passes (float* data, std::size_t n, const float* table, float* work, int interleave) noexcept
    {
        float* buf = isAligned32 (data) ? data : work;
        for (std::size_t start = 0; start < n; start += fftBlockPoints)
            firstPassInPlace (data + 2 * start, buf + 2 * start, fftBlockPoints);
        if (interleave == 1 || buf == data)
        {
            laterPasses (buf, data, n, table, interleave == 1 ? Output::interleaved : Output::split);
            return;
        }
        // Split-by-8 out of the work buffer into unaligned data: the last pass writes the work
        // buffer, which is then copied out block by block.
        laterPasses (buf, buf, n, table, Output::split);
        for (std::size_t i = 0; i < 2 * n; i += 8)
            _mm256_storeu_ps (data + i, _mm256_load_ps (buf + i));
    }
};
} // namespace

void complexFftForward (const float* src, float* dst, std::uint64_t complexPoints, const float* twiddleTable,
                        const std::int32_t* indexTable, float* work) noexcept
{
    WholeFft<FftOps, false>::whole (src, dst, complexPoints, twiddleTable, indexTable, work);
}

void complexFftInverse (const float* src, float* dst, std::uint64_t complexPoints, const float* twiddleTable,
                        const std::int32_t* indexTable, float* work) noexcept
{
    WholeFft<FftOps, true>::whole (src, dst, complexPoints, twiddleTable, indexTable, work);
}

void complexFftForwardPasses (float* data, std::uint64_t complexPoints, const float* twiddleTable, float* work,
                              int interleave) noexcept
{
    WholeFft<FftOps, false>::passes (data, complexPoints, twiddleTable, work, interleave);
}

void complexFftInversePasses (float* data, std::uint64_t complexPoints, const float* twiddleTable, float* work,
                              int interleave) noexcept
{
    WholeFft<FftOps, true>::passes (data, complexPoints, twiddleTable, work, interleave);
}
