// Split steps and scaling of classes 5 and 6. The split steps join a complex spectrum of M
// points to the packed real spectrum of N = 2M points and back, eight front points k .. k+7 and
// their eight mirrors M-k-7 .. M-k per step, four complex points per vector; the table pairs of
// k are read four at a time as they lie (k+1, k, k+3, k+2). From M = 2^18 the table is two-level
// (1024 fine pairs, then coarse pairs per block of 1024 k) and every twiddle is the product of the
// two. Class 6 fuses the alpha product of the forward step (the cosine product in the two-level
// form, and the halving of Z(k)); the inverse step rounds every product in both classes. The
// forward step of the in-cache transform reads the split-by-8 layout that the complex transform's
// last pass leaves (forwardFromGroups): the same sums on separate real and imaginary parts, with
// fewer lane moves than deinterleaving and the step on interleaved points took.
// Included inside the class namespace.

namespace
{
using SplitVector = __m256;

constexpr int splitTwoLevelPoints = 1 << (fft::realFftClassLimits[fftClass].twoLevelSplitOrder - 1);
constexpr int splitFinePairs = 1024;

inline SplitVector splitSigns (std::uint32_t even, std::uint32_t odd) noexcept
{
    return _mm256_castsi256_ps (_mm256_setr_epi32 (static_cast<int> (even), static_cast<int> (odd), static_cast<int> (even),
                                                   static_cast<int> (odd), static_cast<int> (even), static_cast<int> (odd),
                                                   static_cast<int> (even), static_cast<int> (odd)));
}

/** The two parts of the table pairs of four points p .. p+3, each repeated over the point's two lanes. */
struct SplitPairs
{
    SplitVector first;
    SplitVector second;
};

/** Pairs of p, p+1, p+2, p+3 from the four table pairs of p+1, p, p+3, p+2 as they lie: one lane
    permutation per part, which also puts the points in order. */
inline SplitPairs loadPairsInPointOrder (const float* pairs) noexcept
{
    const SplitVector v = _mm256_loadu_ps (pairs);
    return { _mm256_permute_ps (v, _MM_SHUFFLE (0, 0, 2, 2)), _mm256_permute_ps (v, _MM_SHUFFLE (1, 1, 3, 3)) };
}

/** The four points of v in reverse order (each point's two parts kept in place). */
inline SplitVector reversePoints (SplitVector v) noexcept
{
#if defined(__AVX2__)
    return _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (v), _MM_SHUFFLE (0, 1, 2, 3)));
#else
    return _mm256_permute_ps (_mm256_permute2f128_ps (v, v, 1), _MM_SHUFFLE (1, 0, 3, 2));
#endif
}

/** The four points ending at `last` (last-3 .. last), lanes in falling point order. */
inline SplitVector loadMirror (const float* data, int last) noexcept
{
    return reversePoints (_mm256_loadu_ps (data + 2 * (last - 3)));
}

inline void storeMirror (float* data, int last, SplitVector v) noexcept
{
    _mm256_storeu_ps (data + 2 * (last - 3), reversePoints (v));
}

/** Lane moves of the forward step from the split-by-8 layout, whose eight lanes hold eight front
    points k .. k+7 (and their mirrors) in one order throughout: class 6 keeps them in the order
    k, k+1, k+4, k+5, k+2, k+3, k+6, k+7, in which one in-lane shuffle takes the table parts and
    one unpack per four points interleaves the results; class 5, without lane-crossing
    permutations of single floats, keeps them in point order. Lane-crossing moves are the scarce
    ones, so loads and blends do what they can. */
struct GroupLanes
{
    using V = SplitVector;

#if defined(__AVX2__)
    /** The eight points in point order, to the lane order. */
    static V fromPointOrder (V v) noexcept
    {
        return _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (v), _MM_SHUFFLE (3, 1, 2, 0)));
    }

    /** The mirrors M-k-7 .. M-k at p, each to the lane of its front point. */
    static V loadMirrors (const float* p) noexcept
    {
        return _mm256_permutevar8x32_ps (_mm256_load_ps (p), _mm256_setr_epi32 (7, 6, 3, 2, 5, 4, 1, 0));
    }

    /** The table parts of k .. k+7 from the pairs of k+1, k, k+3, k+2, ... as they lie. */
    static SplitPairs loadPairs (const float* pairs) noexcept
    {
        const V low = _mm256_loadu_ps (pairs);
        const V high = _mm256_loadu_ps (pairs + 8);
        return { _mm256_shuffle_ps (low, high, _MM_SHUFFLE (0, 2, 0, 2)), _mm256_shuffle_ps (low, high, _MM_SHUFFLE (1, 3, 1, 3)) };
    }

    /** The front results out to p as the interleaved points k .. k+7. */
    static void storeFronts (float* p, V re, V im) noexcept
    {
        _mm256_storeu_ps (p, _mm256_unpacklo_ps (re, im));
        _mm256_storeu_ps (p + 8, _mm256_unpackhi_ps (re, im));
    }

    /** The mirror results out to p as the interleaved points M-k-7 .. M-k. */
    static void storeMirrors (float* p, V re, V im) noexcept
    {
        const auto reverse = [] (V v) {
            return _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (v), _MM_SHUFFLE (0, 1, 2, 3)));
        };
        _mm256_store_ps (p, reverse (_mm256_unpackhi_ps (re, im)));
        _mm256_store_ps (p + 8, reverse (_mm256_unpacklo_ps (re, im)));
    }
#else
    /** The four floats at lo in the low half and the four at hi in the high half: two 128-bit
        broadcasts and a blend. */
    static V loadHalves (const float* lo, const float* hi) noexcept
    {
        return _mm256_blend_ps (_mm256_broadcast_ps (reinterpret_cast<const __m128*> (lo)),
                                _mm256_broadcast_ps (reinterpret_cast<const __m128*> (hi)), 0xF0);
    }

    static V fromPointOrder (V v) noexcept { return v; }

    static V loadMirrors (const float* p) noexcept { return _mm256_permute_ps (loadHalves (p + 4, p), _MM_SHUFFLE (0, 1, 2, 3)); }

    static SplitPairs loadPairs (const float* pairs) noexcept
    {
        const V low = loadHalves (pairs, pairs + 8);
        const V high = loadHalves (pairs + 4, pairs + 12);
        return { _mm256_shuffle_ps (low, high, _MM_SHUFFLE (0, 2, 0, 2)), _mm256_shuffle_ps (low, high, _MM_SHUFFLE (1, 3, 1, 3)) };
    }

    static void storeFronts (float* p, V re, V im) noexcept
    {
        const V lo = _mm256_unpacklo_ps (re, im);
        const V hi = _mm256_unpackhi_ps (re, im);
        _mm256_storeu_ps (p, _mm256_permute2f128_ps (lo, hi, 0x20));
        _mm256_storeu_ps (p + 8, _mm256_permute2f128_ps (lo, hi, 0x31));
    }

    /** The lanes run in falling point order: the reversal within each half goes before the
        interleave, whose moves across the halves reverse the rest. */
    static void storeMirrors (float* p, V re, V im) noexcept
    {
        const V r = _mm256_permute_ps (re, _MM_SHUFFLE (0, 1, 2, 3));
        const V i = _mm256_permute_ps (im, _MM_SHUFFLE (0, 1, 2, 3));
        const V lo = _mm256_unpacklo_ps (r, i);
        const V hi = _mm256_unpackhi_ps (r, i);
        _mm256_store_ps (p, _mm256_permute2f128_ps (lo, hi, 0x31));
        _mm256_store_ps (p + 8, _mm256_permute2f128_ps (lo, hi, 0x20));
    }
#endif
};

/** (c, s) pairs of four points k .. k+3 from a two-level table: coarse pair times fine pairs. */
inline SplitPairs twoLevelPairs (const float* table, int k) noexcept
{
    const int block = (k - 1) / splitFinePairs;
    const int fine = (k - 1) % splitFinePairs;
    const SplitPairs f = loadPairsInPointOrder (table + 2 * fine);
    const float* coarse = table + 2 * splitFinePairs + 2 * block;
    const SplitVector cc = _mm256_set1_ps (coarse[0]);
    const SplitVector sc = _mm256_set1_ps (coarse[1]);
    const SplitVector cw = _mm256_sub_ps (_mm256_mul_ps (cc, f.first), _mm256_mul_ps (sc, f.second));
    const SplitVector sw = _mm256_add_ps (_mm256_mul_ps (cc, f.second), _mm256_mul_ps (sc, f.first));
    return { cw, sw };
}

template <class Ops>
struct SplitSteps
{
    using V = SplitVector;

    static V swapParts (V x) noexcept { return _mm256_permute_ps (x, _MM_SHUFFLE (2, 3, 0, 1)); }

    /** Forward step of four points: z = Z(k..k+3), mirror = Z(M-k .. M-k-3), pairs in point order. */
    template <bool twoLevel>
    static void forwardFour (V z, V mirror, SplitPairs pairs, V& front, V& back) noexcept
    {
        const V conjugate = splitSigns (0u, 0x80000000u);
        const V negateImag = conjugate;
        if (! twoLevel)
        {
            // (alpha, beta) = (0.5 cos, 0.5 - 0.5 sin): P = beta D + alpha (Im D, -Re D).
            const V mirrorConj = _mm256_xor_ps (mirror, conjugate);
            const V d = Ops::sub (z, mirrorConj);
            const V alpha = pairs.first;
            const V beta = pairs.second;
            const V p = Ops::mulAdd (alpha, _mm256_xor_ps (swapParts (d), negateImag), Ops::mul (beta, d));
            front = Ops::add (mirrorConj, p);
            back = _mm256_xor_ps (Ops::sub (z, p), conjugate);
            return;
        }
        // (c, s) = (cos, -sin): P' = s D' + c (Im D', -Re D'), V = Z/2 + conj(mirror/2).
        const V half = Ops::set1 (0.5f);
        const V halfMirrorConj = _mm256_xor_ps (Ops::mul (half, mirror), conjugate);
        const V v = Ops::mulAdd (half, z, halfMirrorConj);
        const V d = Ops::sub (Ops::mul (half, z), halfMirrorConj);
        const V c = pairs.first;
        const V s = pairs.second;
        const V p = Ops::mulAdd (c, _mm256_xor_ps (swapParts (d), negateImag), Ops::mul (s, d));
        front = Ops::add (v, p);
        back = _mm256_xor_ps (Ops::sub (v, p), conjugate);
    }

    /** Inverse step of four points, the same operations in both classes: T = s D + c (-Im D, Re D). */
    static void inverseFour (V x, V mirror, SplitPairs pairs, V& front, V& back) noexcept
    {
        const V conjugate = splitSigns (0u, 0x80000000u);
        const V negateReal = splitSigns (0x80000000u, 0u);
        const V mirrorConj = _mm256_xor_ps (mirror, conjugate);
        const V a = _mm256_add_ps (x, mirrorConj);
        const V d = _mm256_sub_ps (x, mirrorConj);
        const V c = pairs.first;
        const V s = pairs.second;
        const V t = _mm256_add_ps (_mm256_mul_ps (s, d), _mm256_mul_ps (c, _mm256_xor_ps (swapParts (d), negateReal)));
        front = _mm256_add_ps (a, t);
        back = _mm256_xor_ps (_mm256_sub_ps (a, t), conjugate);
    }

    template <bool twoLevel>
    static void forward (float* data, int m, const float* table) noexcept
    {
        for (int k = 1; k <= m / 2; k += 8)
        {
            const V z0 = _mm256_loadu_ps (data + 2 * k);
            const V z1 = _mm256_loadu_ps (data + 2 * k + 8);
            const V m0 = loadMirror (data, m - k);
            const V m1 = loadMirror (data, m - k - 4);
            const SplitPairs p0 = twoLevel ? twoLevelPairs (table, k) : loadPairsInPointOrder (table + 2 * (k - 1));
            const SplitPairs p1 = twoLevel ? twoLevelPairs (table, k + 4) : loadPairsInPointOrder (table + 2 * (k + 3));
            V f0, b0, f1, b1;
            forwardFour<twoLevel> (z0, m0, p0, f0, b0);
            forwardFour<twoLevel> (z1, m1, p1, f1, b1);
            _mm256_storeu_ps (data + 2 * k, f0);
            _mm256_storeu_ps (data + 2 * k + 8, f1);
            storeMirror (data, m - k, b0);
            storeMirror (data, m - k - 4, b1);
        }
    }

    /** Forward step in place from the split-by-8 layout of the complex spectrum (8 real parts,
        then the 8 imaginary parts, of each run of 8 points) to the packed spectrum, the points
        Z(0) and Z(M/2) included; one-level tables only. The front points k .. k+7 (k = 1 mod 8)
        straddle two runs, the last point coming from the next run; their mirrors M-k-7 .. M-k
        fill one run, which the step rewrites where it lies. The front stores reach two floats
        into the next run, whose first real parts the step has by then loaded and carries over.
        The same sums as forwardFour, on separate parts; scaled, every result is then multiplied
        by `scale`, as a scaling pass over the packed spectrum would. */
    template <bool scaled>
    static void forwardFromGroups (float* data, int m, const float* table, float scale) noexcept
    {
        const V factor = Ops::set1 (scale);
        const auto out = [factor] (V v) { return scaled ? Ops::mul (factor, v) : v; };
        const float u = data[0];
        const float t = data[8];
        V next = _mm256_loadu_ps (data + 1);
        for (int k = 1; k <= m / 2; k += 8)
        {
            float* front = data + 2 * (k - 1);
            float* mirror = data + 2 * (m - k - 7);
            const V a = next;
            const V b = _mm256_loadu_ps (front + 9);
            next = _mm256_loadu_ps (front + 17);
            const V zr = GroupLanes::fromPointOrder (_mm256_blend_ps (a, b, 0x80));
            const V zi = GroupLanes::fromPointOrder (_mm256_blend_ps (b, next, 0x80));
            const V mr = GroupLanes::loadMirrors (mirror);
            const V mi = GroupLanes::loadMirrors (mirror + 8);
            const SplitPairs pairs = GroupLanes::loadPairs (table + 2 * (k - 1));
            const V alpha = pairs.first;
            const V beta = pairs.second;
            // D = Z - conj(mirror), P = beta D + alpha (Im D, -Re D).
            const V dr = Ops::sub (zr, mr);
            const V di = Ops::add (zi, mi);
            const V pr = Ops::mulAdd (alpha, di, Ops::mul (beta, dr));
            const V pi = Ops::negMulAdd (alpha, dr, Ops::mul (beta, di));
            GroupLanes::storeFronts (front + 2, out (Ops::add (mr, pr)), out (Ops::sub (pi, mi)));
            GroupLanes::storeMirrors (mirror, out (Ops::sub (zr, pr)), out (Ops::sub (pi, zi)));
        }
        data[0] = scaled ? scale * (u + t) : u + t;
        data[1] = scaled ? scale * (u - t) : u - t;
    }

    template <bool twoLevel>
    static void inverse (const float* src, float* dst, int m, const float* table) noexcept
    {
        for (int k = 1; k <= m / 2; k += 8)
        {
            const V x0 = _mm256_loadu_ps (src + 2 * k);
            const V x1 = _mm256_loadu_ps (src + 2 * k + 8);
            const V m0 = loadMirror (src, m - k);
            const V m1 = loadMirror (src, m - k - 4);
            const SplitPairs p0 = twoLevel ? twoLevelPairs (table, k) : loadPairsInPointOrder (table + 2 * (k - 1));
            const SplitPairs p1 = twoLevel ? twoLevelPairs (table, k + 4) : loadPairsInPointOrder (table + 2 * (k + 3));
            V f0, b0, f1, b1;
            inverseFour (x0, m0, p0, f0, b0);
            inverseFour (x1, m1, p1, f1, b1);
            _mm256_storeu_ps (dst + 2 * k, f0);
            _mm256_storeu_ps (dst + 2 * k + 8, f1);
            storeMirror (dst, m - k, b0);
            storeMirror (dst, m - k - 4, b1);
        }
    }
};
} // namespace

void realFftForwardPostprocess (float* data, int complexPoints, int, const float* table) noexcept
{
    if (complexPoints >= splitTwoLevelPoints)
        SplitSteps<FftOps>::forward<true> (data, complexPoints, table);
    else
        SplitSteps<FftOps>::forward<false> (data, complexPoints, table);
}

namespace
{
/** The forward split step from the split-by-8 layout (SplitSteps::forwardFromGroups), scaled by
    `scale` when asked; out of line like the step on interleaved points, whose products class 6
    fuses the same way. */
__attribute__ ((noinline)) void realFftForwardPostprocessFromGroups (float* data, int complexPoints, const float* table,
                                                                     bool scaled, float scale) noexcept
{
    if (scaled)
        SplitSteps<FftOps>::forwardFromGroups<true> (data, complexPoints, table, scale);
    else
        SplitSteps<FftOps>::forwardFromGroups<false> (data, complexPoints, table, 1.0f);
}
} // namespace

void realFftInversePreprocess (const float* src, float* dst, int complexPoints, int, const float* table) noexcept
{
    if (complexPoints >= splitTwoLevelPoints)
        SplitSteps<FftOps>::inverse<true> (src, dst, complexPoints, table);
    else
        SplitSteps<FftOps>::inverse<false> (src, dst, complexPoints, table);
}

VectorStatus realFftScale (float factor, float* data, std::int32_t count) noexcept
{
    if (data == nullptr)
        return nullPointer;
    if (count < 1)
        return badLength;
    if (factor == 1.0f)
        return ok;
    if (factor == 0.0f)
        return vectorZero (data, count);

    const SplitVector f = _mm256_set1_ps (factor);
    std::int32_t i = 0;
    std::int32_t end = 0;
    const auto address = reinterpret_cast<std::uintptr_t> (data);
    if (fftClass == 6 && count >= 16 && count <= 32)
    {
        end = count & ~15;
        for (; i < end; i += 8)
            _mm256_storeu_ps (data + i, _mm256_mul_ps (f, _mm256_loadu_ps (data + i)));
    }
    else if (count >= 16 && (address & 3) == 0)
    {
        const std::int32_t head = static_cast<std::int32_t> (((32 - (address & 31)) & 31) / 4);
        if (count >= head + 16)
        {
            for (; i < head; ++i)
                data[i] *= factor;
            end = count - ((count - head) % 16);
            for (; i < end; i += 16)
            {
                _mm256_store_ps (data + i, _mm256_mul_ps (f, _mm256_load_ps (data + i)));
                _mm256_store_ps (data + i + 8, _mm256_mul_ps (f, _mm256_load_ps (data + i + 8)));
            }
            if (fftClass == 6 && count - i >= 8)
            {
                _mm256_storeu_ps (data + i, _mm256_mul_ps (f, _mm256_loadu_ps (data + i)));
                i += 8;
            }
        }
    }
    for (; i < count; ++i)
        data[i] *= factor;
    return ok;
}
