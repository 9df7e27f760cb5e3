// Direct lag kernels of classes 1-2: outputs in blocks of four on 16-byte boundaries, taps
// broadcast one at a time against four consecutive window samples. Included inside a class
// namespace after the Ops128 vocabulary. Output p of a kernel pairs taps[i] with w[p + i].

namespace
{
/** Complete dot product of count products (four lane sums, then the tail in increasing i). */
inline float laggedDot (const float* taps, const float* w, std::int64_t count) noexcept
{
    auto lanes = Ops128::zero();
    std::int64_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        lanes = Ops128::madd (lanes, Ops128::loadu (taps + i), Ops128::loadu (w + i));
        lanes = Ops128::madd (lanes, Ops128::loadu (taps + i + 4), Ops128::loadu (w + i + 4));
    }
    if (i + 4 <= count)
    {
        lanes = Ops128::madd (lanes, Ops128::loadu (taps + i), Ops128::loadu (w + i));
        i += 4;
    }
    alignas (16) float s[4];
    Ops128::store (s, lanes);
    if (i + 2 <= count)
    {
        s[0] += taps[i] * w[i];
        s[1] += taps[i + 1] * w[i + 1];
        i += 2;
    }
    if (i < count)
        s[0] += taps[i] * w[i];
    return (s[0] + s[2]) + (s[1] + s[3]);
}

inline Ops128::V reversedLanes (Ops128::V v) noexcept { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (0, 1, 2, 3)); }

/** Adds taps[from .. to) to the block of outputs p .. p + 3 (every lane gets every tap). */
inline Ops128::V addTaps (Ops128::V acc, const float* taps, const float* w, std::int64_t from, std::int64_t to) noexcept
{
    auto odd = Ops128::zero();
    std::int64_t i = from;
    for (; i + 2 <= to; i += 2)
    {
        acc = Ops128::madd (acc, Ops128::set1 (taps[i]), Ops128::loadu (w + i));
        odd = Ops128::madd (odd, Ops128::set1 (taps[i + 1]), Ops128::loadu (w + i + 1));
    }
    if (i < to)
        acc = Ops128::madd (acc, Ops128::set1 (taps[i]), Ops128::loadu (w + i));
    return Ops128::add (acc, odd);
}

/** Two adjacent blocks p .. p + 7 over the taps [0, to) that all eight outputs receive. */
inline void addTapsPair (Ops128::V& a, Ops128::V& b, const float* taps, const float* w, std::int64_t to) noexcept
{
    auto a1 = Ops128::zero();
    auto b1 = Ops128::zero();
    std::int64_t i = 0;
    for (; i + 2 <= to; i += 2)
    {
        const auto t0 = Ops128::set1 (taps[i]);
        const auto t1 = Ops128::set1 (taps[i + 1]);
        a = Ops128::madd (a, t0, Ops128::loadu (w + i));
        b = Ops128::madd (b, t0, Ops128::loadu (w + i + 4));
        a1 = Ops128::madd (a1, t1, Ops128::loadu (w + i + 1));
        b1 = Ops128::madd (b1, t1, Ops128::loadu (w + i + 5));
    }
    if (i < to)
    {
        const auto t0 = Ops128::set1 (taps[i]);
        a = Ops128::madd (a, t0, Ops128::loadu (w + i));
        b = Ops128::madd (b, t0, Ops128::loadu (w + i + 4));
    }
    a = Ops128::add (a, a1);
    b = Ops128::add (b, b1);
}

/** The products of a shrinking block that only some lanes get: lane m takes taps i < top - m,
    for the taps from top - 3 on (top the overlap of the block's first output). */
inline Ops128::V addTriangle (Ops128::V acc, const float* taps, const float* w, std::int64_t top) noexcept
{
    alignas (16) float s[4];
    Ops128::store (s, acc);
    for (std::int64_t i = top - 3; i < top; ++i)
        for (int m = 0; m < 4 && i < top - m; ++m)
            s[m] += taps[i] * w[i + m];
    return Ops128::load (s);
}

template <bool downward>
inline float* outputAt (float* out, std::int64_t p) noexcept
{
    return downward ? out - p : out + p;
}

template <bool downward>
inline void storeBlock (float* out, std::int64_t p, Ops128::V v) noexcept
{
    if (downward)
        Ops128::storeu (out - p - 3, reversedLanes (v));
    else
        Ops128::storeu (out + p, v);
}

/** Output p (p < count) at out + p or out - p = sum over i < overlap - (shrinking ? p : 0) of
    taps[i] x w[p + i]. Each output is written once; nothing else is touched. */
template <bool downward, bool shrinking>
void slidingLags (const float* w, const float* taps, std::int64_t overlap, float* out, std::int64_t count) noexcept
{
    std::int64_t p = 0;
    auto overlapAt = [overlap] (std::int64_t q) noexcept { return shrinking ? overlap - q : overlap; };
    auto small = [&] (std::int64_t q) noexcept { return shrinking && (overlapAt (q) < 7 || count - q < 6); };
    auto aligned = [&] (std::int64_t q) noexcept {
        const auto address = reinterpret_cast<std::uintptr_t> (downward ? out - q + 1 : out + q);
        return (address & 15u) == 0;
    };

    for (int head = 0; p < count && head < 3 && ! aligned (p) && ! small (p); ++head, ++p)
        *outputAt<downward> (out, p) = laggedDot (taps, w + p, overlapAt (p));

    if (p < count && small (p))
    {
        for (; p < count; ++p)
            *outputAt<downward> (out, p) = laggedDot (taps, w + p, overlapAt (p));
        return;
    }

    for (; p + 8 <= count; p += 8)
    {
        auto a = Ops128::zero();
        auto b = Ops128::zero();
        if (shrinking)
        {
            const std::int64_t top = overlapAt (p);
            addTapsPair (a, b, taps, w + p, top - 7);
            a = addTaps (a, taps, w + p, top - 7, top - 3);
            a = addTriangle (a, taps, w + p, top);
            b = addTriangle (b, taps, w + p + 4, top - 4);
        }
        else
        {
            addTapsPair (a, b, taps, w + p, overlap);
        }
        storeBlock<downward> (out, p, a);
        storeBlock<downward> (out, p + 4, b);
    }
    for (; p + 4 <= count; p += 4)
    {
        auto a = Ops128::zero();
        const std::int64_t top = overlapAt (p);
        a = addTaps (a, taps, w + p, 0, shrinking ? top - 3 : top);
        if (shrinking)
            a = addTriangle (a, taps, w + p, top);
        storeBlock<downward> (out, p, a);
    }
    for (; p < count; ++p)
        *outputAt<downward> (out, p) = laggedDot (taps, w + p, overlapAt (p));
}
} // namespace

void crossCorrelateLeadingLags (const float* window, const float* taps, std::int32_t overlap, float* dst,
                                std::int32_t count) noexcept
{
    slidingLags<true, true> (window, taps, overlap, dst, count);
}

void crossCorrelateTrailingLags (const float* window, const float* taps, std::int32_t overlap, float* dst,
                                 std::int32_t count) noexcept
{
    slidingLags<false, true> (window, taps, overlap, dst, count);
}

void crossCorrelateFullLagsSecondLonger (const float* window, const float* taps, std::int32_t overlap, float* dst,
                                         std::int32_t count) noexcept
{
    slidingLags<false, false> (window, taps, overlap, dst, count);
}

void crossCorrelateFullLagsFirstLonger (const float* window, const float* taps, std::int32_t overlap, float* dst,
                                        std::int32_t count) noexcept
{
    slidingLags<true, false> (window - (count - 1), taps, overlap, dst + (count - 1), count);
}
