// Whole complex FFT and pass routines of classes 5 and 6 on planar data: the real parts of the
// points in one array, the imaginary parts in another. The work buffer is always the pass buffer:
// a first pass takes the planar arrays into its split-by-4 layout, the passes of the interleaved
// transform run on it unchanged, and a last pass writes the two arrays. The butterflies and the
// tables are those of the interleaved forms, so the results are theirs bit for bit. Nothing in
// the product calls them. Included inside the class namespace after ComplexFftAvx.inl.

namespace
{
template <class Ops, bool inverse>
struct PlanarFft
{
    using Core = WholeFft<Ops, inverse>;
    using V = FftVector;
    using Output = typename Core::Output;

    /** 8 floats read as two 16-byte halves. */
    static V loadRun (const float* p) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (p)), _mm_loadu_ps (p + 4), 1);
    }

    template <bool aligned>
    static void storeRun (float* p, V v) noexcept
    {
        if (aligned)
        {
            _mm256_store_ps (p, v);
            return;
        }
        _mm_storeu_ps (p, _mm256_castps256_ps128 (v));
        _mm_storeu_ps (p + 4, _mm256_extractf128_ps (v, 1));
    }

    /** First pass fused with the bit reversal, 32 points a step: lane t of the runs at the four
        quarters is group base + t, whose four outputs go to positions 4 rev(base + t). */
    static void gatherFirstPass (const float* re, const float* im, float* buf, std::size_t n,
                                 const std::int32_t* index) noexcept
    {
        const std::size_t quarter = n / 4;
        const std::size_t step32 = n / 32;
        std::size_t base = 0;
        for (std::size_t step = 0;;)
        {
            Points8 q[4];
            for (int j = 0; j < 4; ++j)
                q[j] = { loadRun (re + base + j * quarter), loadRun (im + base + j * quarter) };
            FftVector rows[8];
            Core::firstButterflies (q, rows);

            static const int reversed3[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
            for (int t = 0; t < 8; ++t)
                _mm256_store_ps (buf + 8 * (step + reversed3[t] * step32), rows[t]);

            ++step;
            const std::int32_t next = index[8 * step];
            if (next == 0)
                break;
            base = 4 * static_cast<std::size_t> (next);
        }
    }

    /** First pass of the pass routines on one 2048-point block of bit-reversed data, 8 points
        (two groups a, c, b, d) a step: the pairs of each group as interleaved points, then the
        butterflies across the pairs, with the product by -i (inverse: +i) as an exchange of
        parts and the sign of one of them flipped. */
    static void blockFirstPass (const float* re, const float* im, float* buf) noexcept
    {
        // Sign bit of the real part (inverse: the imaginary part) of the second point of each pair.
        const int s = static_cast<int> (0x80000000u);
        const V flip = inverse ? _mm256_castsi256_ps (_mm256_setr_epi32 (0, 0, 0, s, 0, 0, 0, s))
                               : _mm256_castsi256_ps (_mm256_setr_epi32 (0, 0, s, 0, 0, 0, s, 0));
        for (std::size_t g = 0; g < fftBlockPoints; g += 8)
        {
            _mm_prefetch (reinterpret_cast<const char*> (re + g + 128), _MM_HINT_T0);
            _mm_prefetch (reinterpret_cast<const char*> (im + g + 128), _MM_HINT_T0);
            const V r = loadRun (re + g);
            const V i = loadRun (im + g);
            const V ac = _mm256_unpacklo_ps (r, i); // a, c of each group as interleaved points
            const V bd = _mm256_unpackhi_ps (r, i); // b, d
            const V acSwapped = _mm256_permute_ps (ac, _MM_SHUFFLE (1, 0, 3, 2));
            const V bdSwapped = _mm256_permute_ps (bd, _MM_SHUFFLE (1, 0, 3, 2));
            // s = a + c, u = a - c; t = b + d, w = b - d.
            const V su = _mm256_shuffle_ps (Ops::add (ac, acSwapped), Ops::sub (ac, acSwapped), _MM_SHUFFLE (1, 0, 1, 0));
            const V tw = _mm256_shuffle_ps (Ops::add (bd, bdSwapped), Ops::sub (bd, bdSwapped), _MM_SHUFFLE (1, 0, 1, 0));
            // t and i w (inverse: -i w).
            const V turned = _mm256_xor_ps (_mm256_permute_ps (tw, _MM_SHUFFLE (2, 3, 1, 0)), flip);
            const V y03 = Ops::add (su, turned); // Y0, Y3
            const V y21 = Ops::sub (su, turned); // Y2, Y1
            const V yRe = _mm256_permute_ps (_mm256_shuffle_ps (y03, y21, _MM_SHUFFLE (2, 0, 2, 0)), _MM_SHUFFLE (1, 2, 3, 0));
            const V yIm = _mm256_permute_ps (_mm256_shuffle_ps (y03, y21, _MM_SHUFFLE (3, 1, 3, 1)), _MM_SHUFFLE (1, 2, 3, 0));
            _mm256_store_ps (buf + 2 * g, _mm256_permute2f128_ps (yRe, yIm, 0x20));
            _mm256_store_ps (buf + 2 * g + 8, _mm256_permute2f128_ps (yRe, yIm, 0x31));
        }
    }

    /** The last pass: radix R on the single group of n points, from buf into the planar arrays. */
    template <int radix, bool aligned>
    static void lastPass (const float* buf, float* re, float* im, std::size_t n, const float* table) noexcept
    {
        static const int digit8[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
        static const int digit4[4] = { 0, 2, 1, 3 };
        const std::size_t span = n / radix;
        const float* record = table;
        for (std::size_t k = 0; k < span; k += 8, record += 16 * (radix - 1))
        {
            Points8 d[radix];
            d[0] = loadSplit (buf + 2 * k);
            for (int u = 1; u < radix; ++u)
            {
                const int p = radix == 8 ? digit8[u] : digit4[u];
                d[u] = Core::turn (loadSplit (buf + 2 * (k + p * span)), record + 16 * (u - 1));
            }
            Points8 y[radix];
            if (radix == 8)
                Core::radix8 (d, y);
            else
                Core::radix4 (d, y);
            for (int v = 0; v < radix; ++v)
            {
                storeRun<aligned> (re + k + v * span, y[v].re);
                storeRun<aligned> (im + k + v * span, y[v].im);
            }
        }
    }

    template <int radix>
    static void lastPass (const float* buf, float* re, float* im, std::size_t n, const float* table) noexcept
    {
        if (isAligned32 (re) && isAligned32 (im))
            lastPass<radix, true> (buf, re, im, n, table);
        else
            lastPass<radix, false> (buf, re, im, n, table);
    }

    /** The passes on the whole of buf from span `span` on, the twiddles at `record`; the last writes the arrays. */
    static void sweepPasses (float* buf, float* re, float* im, std::size_t n, std::size_t span, const float* record) noexcept
    {
        for (;;)
        {
            const std::size_t groups = n / span;
            if (groups == 4)
            {
                lastPass<4> (buf, re, im, n, record);
                return;
            }
            if (groups == 8)
            {
                lastPass<8> (buf, re, im, n, record);
                return;
            }
            if (groups > 16 && span == 16)
            {
                Core::template pass<8> (buf, buf, n, span, record, Output::split);
                record += 14 * span;
                span *= 8;
            }
            else
            {
                Core::template pass<4> (buf, buf, n, span, record, Output::split);
                record += 6 * span;
                span *= 4;
            }
        }
    }

    static bool oddOrder (std::size_t n) noexcept
    {
        int order = 0;
        while ((std::size_t { 1 } << order) < n)
            ++order;
        return (order & 1) != 0;
    }

    static std::size_t spanAfterBlocks (std::size_t n) noexcept { return oddOrder (n) ? 2048 : 1024; }

    static void whole (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::size_t n,
                       const float* table, const std::int32_t* index, float* work) noexcept
    {
        gatherFirstPass (srcRe, srcIm, work, n, index);
        if (n <= fftBlockPoints)
        {
            Core::secondPass (work, n, table);
            sweepPasses (work, dstRe, dstIm, n, 16, table + 24);
            return;
        }
        const float* record = table;
        for (std::size_t start = 0; start < n; start += fftBlockPoints)
            record = Core::blockPasses (work + 2 * start, oddOrder (n), table);
        sweepPasses (work, dstRe, dstIm, n, spanAfterBlocks (n), record);
    }

    static void passes (float* re, float* im, std::size_t n, const float* table, float* work) noexcept
    {
        const float* record = table;
        for (std::size_t start = 0; start < n; start += fftBlockPoints)
        {
            blockFirstPass (re + start, im + start, work + 2 * start);
            record = Core::blockPasses (work + 2 * start, oddOrder (n), table);
        }
        sweepPasses (work, re, im, n, spanAfterBlocks (n), record);
    }
};
} // namespace

void complexFftPlanarForward (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t complexPoints,
                              const float* twiddleTable, const std::int32_t* indexTable, float* work) noexcept
{
    PlanarFft<FftOps, false>::whole (srcRe, srcIm, dstRe, dstIm, static_cast<std::size_t> (complexPoints), twiddleTable,
                                     indexTable, work);
}

void complexFftPlanarInverse (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t complexPoints,
                              const float* twiddleTable, const std::int32_t* indexTable, float* work) noexcept
{
    PlanarFft<FftOps, true>::whole (srcRe, srcIm, dstRe, dstIm, static_cast<std::size_t> (complexPoints), twiddleTable,
                                    indexTable, work);
}

void complexFftPlanarForwardPasses (float* re, float* im, std::uint64_t complexPoints, const float* twiddleTable,
                                    float* work) noexcept
{
    PlanarFft<FftOps, false>::passes (re, im, complexPoints, twiddleTable, work);
}

void complexFftPlanarInversePasses (float* re, float* im, std::uint64_t complexPoints, const float* twiddleTable,
                                    float* work) noexcept
{
    PlanarFft<FftOps, true>::passes (re, im, complexPoints, twiddleTable, work);
}
