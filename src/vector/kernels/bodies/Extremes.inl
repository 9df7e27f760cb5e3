// Maximum, maximum with its first index, minimum and maximum. The rule every walk reproduces:
// s[0] seeds the extremes with index 0; a later element replaces the maximum only when strictly
// greater (the minimum only when strictly smaller), so ties keep the first index. Lanes merge
// with the larger value winning and, among equal values, the smaller index.

constexpr std::int32_t noIndex = 0x7fffffff;

inline VectorStatus maxChecks (const float* src, std::int32_t len, const float* max) noexcept
{
    if (src == nullptr || max == nullptr)
        return nullPointer;
    return len <= 0 ? badLength : ok;
}

inline VectorStatus minMaxChecks (const float* src, std::int32_t len, const float* min, const float* max) noexcept
{
    if (src == nullptr || min == nullptr || max == nullptr)
        return nullPointer;
    return len <= 0 ? badLength : ok;
}

inline void maxRule (const float* s, std::int32_t i, std::int32_t end, float& m) noexcept
{
    for (; i < end; ++i)
        if (s[i] > m)
            m = s[i];
}

inline void maxIndexRule (const float* s, std::int32_t i, std::int32_t end, float& m, std::int32_t& k) noexcept
{
    for (; i < end; ++i)
        if (s[i] > m)
        {
            m = s[i];
            k = i;
        }
}

inline void minMaxRule (const float* s, std::int32_t i, std::int32_t end, float& lo, float& hi) noexcept
{
    for (; i < end; ++i)
    {
        const float x = s[i];
        if (lo > x)
            lo = x;
        if (x > hi)
            hi = x;
    }
}

/** Head to the 16-byte boundary of s + begin (0 when aligned). */
inline std::int32_t headTo (const float* p, std::int32_t bytes) noexcept
{
    const auto off = static_cast<std::int32_t> (address (p) % static_cast<std::uint32_t> (bytes));
    return off != 0 ? (bytes - off) / 4 : 0;
}

template <class Ops>
inline float largestLane (typename Ops::V v) noexcept
{
    float lanes[Ops::lanes];
    Ops::storeu (lanes, v);
    float m = lanes[0];
    for (int j = 1; j < Ops::lanes; ++j)
        if (lanes[j] > m)
            m = lanes[j];
    return m;
}

template <class Ops>
inline float smallestLane (typename Ops::V v) noexcept
{
    float lanes[Ops::lanes];
    Ops::storeu (lanes, v);
    float m = lanes[0];
    for (int j = 1; j < Ops::lanes; ++j)
        if (m > lanes[j])
            m = lanes[j];
    return m;
}

/** Running maxima with the positions where they were taken: lane j of the block at p holds the
    element p + j, so a lane keeps its block's start and adds j when merged. */
template <class Ops>
struct IndexedLanes
{
    typename Ops::V max, start;

    /** Every lane starts at (m, k): its start is k - j. */
    IndexedLanes (float m, std::int32_t k) noexcept : max (Ops::set1 (m))
    {
        std::int32_t starts[Ops::lanes];
        for (int j = 0; j < Ops::lanes; ++j)
            starts[j] = k - j;
        start = Ops::loadu (reinterpret_cast<const float*> (starts));
    }

    /** Strictly greater elements of a block starting at p replace their lane. */
    void take (typename Ops::V v, std::int32_t p) noexcept
    {
        const auto greater = Ops::greater (v, max);
        max = Ops::select (greater, v, max);
        start = Ops::select (greater, Ops::bits (static_cast<std::uint32_t> (p)), start);
    }

    /** Merge into (m, k): the larger value, and the smallest index among lanes equal to it. */
    void merge (float& m, std::int32_t& k) const noexcept
    {
        float values[Ops::lanes];
        std::int32_t starts[Ops::lanes];
        Ops::storeu (values, max);
        Ops::storeu (reinterpret_cast<float*> (starts), start);
        float best = values[0];
        for (int j = 1; j < Ops::lanes; ++j)
            if (values[j] > best)
                best = values[j];
        m = best;
        if (best != best)
            return;
        std::int32_t first = noIndex;
        for (int j = 0; j < Ops::lanes; ++j)
        {
            if (values[j] == best && starts[j] + j < first)
                first = starts[j] + j;
        }
        k = first;
    }
};

/** Four lanes over s[begin .. n): a head to the 16-byte boundary, blocks of 8, merge, rest one at
    a time; all one at a time when short, off a 4-byte boundary or the head leaves fewer than 8. */
template <bool Head>
inline void maxIndexFourLanes (const float* s, std::int32_t begin, std::int32_t n, float& m, std::int32_t& k) noexcept
{
    const std::int32_t count = n - begin;
    const std::int32_t h = Head ? headTo (s + begin, 16) : 0;
    if (count < 8 || (Head && ((address (s + begin) & 3) != 0 || count < h + 8)))
    {
        maxIndexRule (s, begin, n, m, k);
        return;
    }
    maxIndexRule (s, begin, begin + h, m, k);
    std::int32_t i = begin + h;
    const std::int32_t end = n - (n - i) % 8;
    IndexedLanes<Ops128> lanes (m, k);
    for (; i < end; i += 8)
    {
        lanes.take (_mm_loadu_ps (s + i), i);
        lanes.take (_mm_loadu_ps (s + i + 4), i + 4);
    }
    lanes.merge (m, k);
    maxIndexRule (s, end, n, m, k);
}

/** Four lanes over s[begin .. n) without indices, as maxIndexFourLanes. */
inline void maxFourLanes (const float* s, std::int32_t begin, std::int32_t n, float& m) noexcept
{
    const std::int32_t count = n - begin;
    const std::int32_t h = headTo (s + begin, 16);
    if (count < 8 || (address (s + begin) & 3) != 0 || count < h + 8)
    {
        maxRule (s, begin, n, m);
        return;
    }
    maxRule (s, begin, begin + h, m);
    std::int32_t i = begin + h;
    const std::int32_t end = n - (n - i) % 8;
    __m128 lanes = _mm_set1_ps (m);
    for (; i < end; i += 8)
    {
        lanes = _mm_max_ps (_mm_load_ps (s + i), lanes);
        lanes = _mm_max_ps (_mm_load_ps (s + i + 4), lanes);
    }
    m = largestLane<Ops128> (lanes);
    maxRule (s, end, n, m);
}

// Class 0.

inline VectorStatus maxClass0 (const float* s, std::int32_t n, float* max) noexcept
{
    const auto status = maxChecks (s, n, max);
    if (status != ok)
        return status;
    float m = s[0];
    maxFourLanes (s, 0, n, m);
    *max = m;
    return ok;
}

inline VectorStatus maxIndexClass0 (const float* s, std::int32_t n, float* max, std::int32_t* index) noexcept
{
    const auto status = maxChecks (s, n, max);
    if (status != ok || index == nullptr)
        return status != ok ? status : maxClass0 (s, n, max);
    float m = s[0];
    std::int32_t k = 0;
    maxIndexFourLanes<true> (s, 0, n, m, k);
    *max = m;
    *index = k;
    return ok;
}

inline VectorStatus minMaxClass0 (const float* s, std::int32_t n, float* min, float* max) noexcept
{
    const auto status = minMaxChecks (s, n, min, max);
    if (status != ok)
        return status;
    float lo = s[0], hi = s[0];
    const std::int32_t h = headTo (s, 16);
    if (n < 8 || (address (s) & 3) != 0 || n < h + 8)
        minMaxRule (s, 1, n, lo, hi);
    else
    {
        minMaxRule (s, 1, h, lo, hi);
        std::int32_t i = h;
        const std::int32_t end = n - (n - i) % 8;
        __m128 vlo = _mm_set1_ps (lo), vhi = _mm_set1_ps (hi);
        for (; i < end; i += 4)
        {
            const __m128 v = _mm_load_ps (s + i);
            vlo = _mm_min_ps (v, vlo);
            vhi = _mm_max_ps (v, vhi);
        }
        lo = smallestLane<Ops128> (vlo);
        hi = largestLane<Ops128> (vhi);
        minMaxRule (s, end, n, lo, hi);
    }
    *min = lo;
    *max = hi;
    return ok;
}

// Classes 1 to 4 (and the maximum of class 5): 16-byte registers.

/** Maximum kernel of classes 1 to 5 (n at least 1). */
template <class Ops>
inline float maxKernelSse (const float* s, std::int32_t n) noexcept
{
    auto acc = _mm_set1_ps (s[0]);
    std::int32_t i = 0;
    if ((address (s) & 3) != 0)
    {
        for (; n - i >= 4; i += 4)
            acc = _mm_max_ps (Ops::loadu (s + i), acc);
    }
    else
    {
        float m = s[0];
        for (; i < n && address (s + i) % 16 != 0; ++i)
            if (s[i] > m)
                m = s[i];
        acc = _mm_set1_ps (m);
        if (n - i >= 4 && address (s + i) % 32 != 0)
        {
            acc = _mm_max_ps (_mm_load_ps (s + i), acc);
            i += 4;
        }
        __m128 a1 = acc, a2 = acc, a3 = acc;
        for (; n - i >= 16; i += 16)
        {
            acc = _mm_max_ps (_mm_load_ps (s + i), acc);
            a1 = _mm_max_ps (_mm_load_ps (s + i + 4), a1);
            a2 = _mm_max_ps (_mm_load_ps (s + i + 8), a2);
            a3 = _mm_max_ps (_mm_load_ps (s + i + 12), a3);
        }
        acc = _mm_max_ps (_mm_max_ps (a1, acc), _mm_max_ps (a3, a2));
        for (; n - i >= 4; i += 4)
            acc = _mm_max_ps (_mm_load_ps (s + i), acc);
    }
    float m = largestLane<Ops128> (acc);
    maxRule (s, i, n, m);
    return m;
}

/** Maximum of an aligned run (a multiple of 8, at least 8): four lanes, eight elements a step. */
template <class Ops>
inline float maxOfAlignedRun (const float* s, std::int32_t n) noexcept
{
    __m128 a0 = Ops::loadu (s), a1 = Ops::loadu (s + 4);
    for (std::int32_t i = 8; i < n; i += 8)
    {
        a0 = _mm_max_ps (Ops::loadu (s + i), a0);
        a1 = _mm_max_ps (Ops::loadu (s + i + 4), a1);
    }
    return largestLane<Ops128> (_mm_max_ps (a1, a0));
}

/** Position of the first element whose 32-bit pattern equals that of m, or n. */
template <class Ops>
inline std::int32_t findFirstBitEqual (const float* s, std::int32_t n, float m) noexcept
{
    const __m128i target = _mm_castps_si128 (_mm_set1_ps (m));
    for (std::int32_t i = 0; i < n; i += 8)
    {
        const __m128i e0 = _mm_cmpeq_epi32 (_mm_castps_si128 (Ops::loadu (s + i)), target);
        const __m128i e1 = _mm_cmpeq_epi32 (_mm_castps_si128 (Ops::loadu (s + i + 4)), target);
        const int mask = _mm_movemask_ps (_mm_castsi128_ps (e0)) | (_mm_movemask_ps (_mm_castsi128_ps (e1)) << 4);
        if (mask != 0)
        {
            // No count-trailing-zeros: its encoding is BMI1's, which the static class check refuses.
            std::int32_t lane = 0;
            while (((mask >> lane) & 1) == 0)
                ++lane;
            return i + lane;
        }
    }
    return n;
}

/** Classes 1 to 4, n at least 34: a head to the 16-byte boundary, chunks of up to 2,048 whose
    maximum is found first and its index only when it raises the running maximum (the chunk
    stays in the first-level cache between the passes), then the set-aside tail. */
template <class Ops>
inline void maxIndexTwoPasses (const float* s, std::int32_t n, float& m, std::int32_t& k) noexcept
{
    constexpr std::int32_t chunk = 2048;
    std::int32_t i = 1;
    for (; i < 4 && address (s + i) % 16 != 0; ++i)
        if (s[i] > m)
        {
            m = s[i];
            k = i;
        }
    const std::int32_t tailStart = n - (n - i) % 8;
    while (i < tailStart)
    {
        const std::int32_t length = tailStart - i > chunk ? chunk : tailStart - i;
        const float chunkMax = maxOfAlignedRun<Ops> (s + i, length);
        if (chunkMax > m)
        {
            const std::int32_t at = findFirstBitEqual<Ops> (s + i, length, chunkMax);
            if (at < length)
            {
                m = chunkMax;
                k = i + at;
            }
        }
        i += length;
    }
    maxIndexRule (s, i, n, m, k);
}

template <class Ops>
inline void maxIndexKernelSse (const float* s, std::int32_t n, float& m, std::int32_t& k) noexcept
{
    m = s[0];
    k = 0;
    if (n >= 34)
        maxIndexTwoPasses<Ops> (s, n, m, k);
    else if (n >= 9)
        maxIndexFourLanes<true> (s, 1, n, m, k);
    else
        maxIndexRule (s, 1, n, m, k);
}

/** Minimum and maximum of classes 1 to 4: blocks of 8 from the start, rest one at a time, merge. */
template <class Ops>
inline void minMaxKernelSse (const float* s, std::int32_t n, float& lo, float& hi) noexcept
{
    __m128 l0 = _mm_set1_ps (s[0]), l1 = l0, h0 = l0, h1 = l0;
    const bool aligned = address (s) % 16 == 0;
    std::int32_t i = 0;
    for (; n - i >= 8; i += 8)
    {
        const __m128 a = aligned ? _mm_load_ps (s + i) : Ops::loadu (s + i);
        const __m128 b = aligned ? _mm_load_ps (s + i + 4) : Ops::loadu (s + i + 4);
        l0 = _mm_min_ps (a, l0);
        h0 = _mm_max_ps (a, h0);
        l1 = _mm_min_ps (b, l1);
        h1 = _mm_max_ps (b, h1);
    }
    float tlo = s[0], thi = s[0];
    minMaxRule (s, i, n, tlo, thi);
    lo = smallestLane<Ops128> (_mm_min_ps (_mm_set1_ps (tlo), _mm_min_ps (l1, l0)));
    hi = largestLane<Ops128> (_mm_max_ps (_mm_set1_ps (thi), _mm_max_ps (h1, h0)));
}

template <class Ops>
inline VectorStatus maxEntrySse (const float* s, std::int32_t n, float* max) noexcept
{
    const auto status = maxChecks (s, n, max);
    if (status != ok)
        return status;
    *max = maxKernelSse<Ops> (s, n);
    return ok;
}

template <class Ops>
inline VectorStatus minMaxEntrySse (const float* s, std::int32_t n, float* min, float* max) noexcept
{
    const auto status = minMaxChecks (s, n, min, max);
    if (status != ok)
        return status;
    float lo, hi;
    minMaxKernelSse<Ops> (s, n, lo, hi);
    *min = lo;
    *max = hi;
    return ok;
}
