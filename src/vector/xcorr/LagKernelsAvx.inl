// Direct lag kernels of classes 5-6: eight sums in the lanes of one 32-byte register. Included
// inside a class namespace after the unit has defined, in its anonymous namespace,
//   XcorrOps     the 32-byte vocabulary (Ops256, or Ops256Fma whose madd rounds once);
//   xcorrFuses   whether the class fuses where its forms say so (class 6 only);
// and the lane helpers of LanesAvx.inl.
//
// Trailing and leading kernels: sum k holds the products p_t = y[t - k] x x[t], t = k .. n - 1,
// in four lane sums by t mod 4, each added in increasing t, combined as (L0 + L1) + (L2 + L3).
// Sums go in blocks of eight from k = 0; in class 6 the first four sums of every complete block
// add the products of the last n mod 4 positions fused onto their lane sum, and the trailing
// kernel's sums 0-7 have forms of their own for n = 20 and n = 40.
// Full kernels: sums whose output is not on a 16-byte boundary (the head), and the last one to
// eight, are running sums in increasing i; the others go eight at a time in groups of four
// coefficients (class 5: (acc + (a0 + a2)) + (a1 + a3); class 6: a fused chain a3, a1, a2, a0
// per group, the groups added in order), then the n mod 4 last products one by one.
// No kernel reads its output; each output is written once. No state: reentrant on any thread.

namespace
{
using LagVector = XcorrOps::V;

inline LagVector productOf (float y, LagVector x) noexcept { return XcorrOps::mul (XcorrOps::set1 (y), x); }

/** acc + y x x with the product rounded first, or fused where the class fuses. */
template <bool fuse>
inline LagVector addProduct (LagVector acc, float y, LagVector x) noexcept
{
    if (fuse)
        return XcorrOps::madd (acc, XcorrOps::set1 (y), x);
    return XcorrOps::add (acc, productOf (y, x));
}

inline float fusedScalar (float acc, float a, float b) noexcept { return XcorrOps::maddScalar (acc, a, b); }

/** One masked step of the shrinking sums k + s (lane s): lanes with k + s + i >= n get nothing,
    lanes set in fusedLanes add their product fused. */
inline LagVector shrinkingStep (LagVector acc, const float* x, float y, std::int64_t valid, LagVector fusedLanes) noexcept
{
    const auto loadMask = XcorrOps::firstLanes (valid > 8 ? 8 : static_cast<int> (valid));
    const auto xv = XcorrOps::maskLoad (x, loadMask);
    const auto plain = XcorrOps::add (acc, XcorrOps::bitAnd (productOf (y, xv), _mm256_castsi256_ps (loadMask)));
    if (! xcorrFuses)
        return plain;
    return XcorrOps::select (fusedLanes, XcorrOps::madd (acc, XcorrOps::set1 (y), xv), plain);
}

/** The eight sums k .. k + 7 (k a multiple of 8) of the trailing/leading computation; sums at or
    past n come out as zero, and only x[0 .. n) is read. */
inline LagVector shrinkingBlock (const float* x, const float* y, std::int64_t n, std::int64_t k, bool fuseRemainder) noexcept
{
    const std::int64_t q = n - n % 4;
    std::int64_t fast = n - k - 7;
    if (fuseRemainder && q - k - 3 < fast)
        fast = q - k - 3;
    // r0 .. r3 take the products with i mod 4 = 0 .. 3.
    LagVector r0 = XcorrOps::zero(), r1 = XcorrOps::zero(), r2 = XcorrOps::zero(), r3 = XcorrOps::zero();
    std::int64_t i = 0;
    for (; i + 4 <= fast; i += 4)
    {
        r0 = addProduct<false> (r0, y[i], XcorrOps::loadu (x + k + i));
        r1 = addProduct<false> (r1, y[i + 1], XcorrOps::loadu (x + k + i + 1));
        r2 = addProduct<false> (r2, y[i + 2], XcorrOps::loadu (x + k + i + 2));
        r3 = addProduct<false> (r3, y[i + 3], XcorrOps::loadu (x + k + i + 3));
    }
    for (; i < n - k; ++i)
    {
        // Lane s is at position t = k + s + i: fused when t >= q and s < 4 in a complete block.
        LagVector fusedLanes = XcorrOps::zero();
        if (xcorrFuses && fuseRemainder)
        {
            const std::int64_t from = q - k - i, to = n - k - i < 4 ? n - k - i : 4;
            if (from < to)
                fusedLanes = _mm256_andnot_ps (_mm256_castsi256_ps (XcorrOps::firstLanes (from < 0 ? 0 : static_cast<int> (from))),
                                               _mm256_castsi256_ps (XcorrOps::firstLanes (static_cast<int> (to))));
        }
        // clang-format off
        auto& acc = (i & 3) == 0 ? r0 : (i & 3) == 1 ? r1 : (i & 3) == 2 ? r2 : r3;
        // clang-format on
        acc = shrinkingStep (acc, x + k + i, y[i], n - k - i, fusedLanes);
    }
    // Lane s keeps its lane sums rotated by (k + s) mod 4; k is even, so odd lanes pair 3 with 0.
    const auto even = XcorrOps::add (XcorrOps::add (r0, r1), XcorrOps::add (r2, r3));
    const auto odd = XcorrOps::add (XcorrOps::add (r0, r3), XcorrOps::add (r1, r2));
    return _mm256_blend_ps (even, odd, 0xaa);
}

/** Sums 0-7 of the class-6 trailing kernel for n = 20 and n = 40 (j >= 8). */
inline void trailingSpecialForms (const float* x, const float* y, std::int64_t n, float* out) noexcept
{
    for (std::int64_t k = 0; k < 8; ++k)
    {
        const std::int64_t k0 = k < 4 ? 0 : 4;
        float lane[4];
        for (std::int64_t l = 0; l < 4; ++l)
        {
            // u_m: the product at position k0 + 4m + l, present when it lies in k .. n - 1.
            auto present = [&] (std::int64_t m) noexcept { const auto t = k0 + 4 * m + l; return t >= k && t < n; };
            auto yOf = [&] (std::int64_t m) noexcept { return y[k0 + 4 * m + l - k]; };
            auto xOf = [&] (std::int64_t m) noexcept { return x[k0 + 4 * m + l]; };
            auto rounded = [&] (std::int64_t m) noexcept { return yOf (m) * xOf (m); };
            // v fused onto w: v's factors added to w rounded (either one alone when the other is absent).
            auto fusedOnto = [&] (std::int64_t v, std::int64_t w) noexcept {
                if (! present (w))
                    return rounded (v);
                if (! present (v))
                    return rounded (w);
                return fusedScalar (rounded (w), yOf (v), xOf (v));
            };
            if (n == 20)
            {
                float acc = rounded (1);
                if (present (0))
                    acc = fusedScalar (acc, yOf (0), xOf (0));
                for (std::int64_t m = 2; present (m); ++m)
                    acc = fusedScalar (acc, yOf (m), xOf (m));
                lane[l] = acc;
            }
            else
            {
                const float c = fusedOnto (0, 1);
                const float b = fusedOnto (2, 4) + fusedOnto (3, 5);
                const float a = fusedOnto (6, 8) + fusedOnto (7, 9);
                lane[l] = (a + b) + c;
            }
        }
        out[k] = (lane[0] + lane[1]) + (lane[2] + lane[3]);
    }
}

template <bool downward>
void shrinkingLags (const float* x, const float* y, std::int64_t n, float* out, std::int64_t j) noexcept
{
    std::int64_t k = 0;
    if (xcorrFuses && ! downward && (n == 20 || n == 40) && j >= 8)
    {
        trailingSpecialForms (x, y, n, out);
        k = 8;
    }
    const std::int64_t complete = j - j % 8;
    for (; k < complete; k += 8)
    {
        const auto sums = shrinkingBlock (x, y, n, k, xcorrFuses && n % 4 != 0);
        if (downward)
            XcorrOps::storeu (out - k - 7, reversedRegister (sums));
        else
            XcorrOps::storeu (out + k, sums);
    }
    if (k < j)
    {
        alignas (32) float sums[8];
        XcorrOps::store (sums, shrinkingBlock (x, y, n, k, false));
        for (std::int64_t s = 0; k + s < j; ++s)
            *(downward ? out - k - s : out + k + s) = sums[s];
    }
}

/** ((c0 + c1) + c2) + ... of one full-overlap sum, c_i = y[i] x w[i]. */
inline float runningSum (const float* w, const float* y, std::int64_t n) noexcept
{
    float s = y[0] * w[0];
    for (std::int64_t i = 1; i < n; ++i)
        s = s + y[i] * w[i];
    return s;
}

/** The block form of eight full-overlap sums; coefficient i of lane s is xAt (i). */
template <typename Load>
inline LagVector fullBlock (const float* y, std::int64_t n, Load xAt) noexcept
{
    const std::int64_t groups = n / 4;
    LagVector acc = XcorrOps::zero();
    std::int64_t i = 0;
    for (std::int64_t g = 0; g < groups; ++g, i += 4)
    {
        const auto x0 = xAt (i), x1 = xAt (i + 1), x2 = xAt (i + 2), x3 = xAt (i + 3);
        if (xcorrFuses)
        {
            auto chain = productOf (y[i + 3], x3);
            chain = addProduct<true> (chain, y[i + 1], x1);
            chain = addProduct<true> (chain, y[i + 2], x2);
            chain = addProduct<true> (chain, y[i], x0);
            acc = g == 0 ? chain : XcorrOps::add (acc, chain);
        }
        else
        {
            const auto evens = XcorrOps::add (productOf (y[i], x0), productOf (y[i + 2], x2));
            const auto odds = XcorrOps::add (productOf (y[i + 1], x1), productOf (y[i + 3], x3));
            acc = g == 0 ? XcorrOps::add (evens, odds) : XcorrOps::add (XcorrOps::add (acc, evens), odds);
        }
    }
    if (groups == 0)
    {
        acc = productOf (y[0], xAt (0));
        i = 1;
    }
    for (; i < n; ++i)
        acc = addProduct<false> (acc, y[i], xAt (i));
    return acc;
}

/** Sum k = sum over i < n of y[i] x x[i + k] (firstLonger: x[i - k]) into out[k], k < j. */
template <bool firstLonger>
void fullLags (const float* x, const float* y, std::int64_t n, float* out, std::int64_t j) noexcept
{
    std::int64_t k = 0;
    for (; k < j && (reinterpret_cast<std::uintptr_t> (out + k) & 15u) != 0; ++k)
        out[k] = runningSum (firstLonger ? x - k : x + k, y, n);
    for (; j - k > 8; k += 8)
    {
        LagVector sums;
        if (firstLonger)
            sums = fullBlock (y, n, [=] (std::int64_t i) noexcept { return reversedRegister (XcorrOps::loadu (x + i - k - 7)); });
        else
            sums = fullBlock (y, n, [=] (std::int64_t i) noexcept { return XcorrOps::loadu (x + i + k); });
        XcorrOps::storeu (out + k, sums);
    }
    for (; k < j; ++k)
        out[k] = runningSum (firstLonger ? x - k : x + k, y, n);
}
} // namespace

void crossCorrelateLeadingLags (const float* window, const float* taps, std::int32_t overlap, float* dst,
                                std::int32_t count) noexcept
{
    shrinkingLags<true> (window, taps, overlap, dst, count);
}

void crossCorrelateTrailingLags (const float* window, const float* taps, std::int32_t overlap, float* dst,
                                 std::int32_t count) noexcept
{
    shrinkingLags<false> (window, taps, overlap, dst, count);
}

void crossCorrelateFullLagsSecondLonger (const float* window, const float* taps, std::int32_t overlap, float* dst,
                                         std::int32_t count) noexcept
{
    fullLags<false> (window, taps, overlap, dst, count);
}

void crossCorrelateFullLagsFirstLonger (const float* window, const float* taps, std::int32_t overlap, float* dst,
                                        std::int32_t count) noexcept
{
    fullLags<true> (window, taps, overlap, dst, count);
}
