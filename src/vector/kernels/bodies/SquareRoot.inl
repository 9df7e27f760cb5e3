// Square roots. Class 0: the correctly rounded root per element. Classes 1 to 6: blocks from the
// reciprocal-square-root estimate with one refinement; a block holding a zero, negative,
// infinite, NaN or denormal lane is recomputed exactly. A negative element becomes 0xFFC00000.

constexpr std::uint32_t negativeRootBits = 0xffc00000u;
constexpr std::uint32_t exponentBits = 0x7f800000u;

inline VectorStatus sqrtChecks (const float* src, const float* dst, std::int32_t len) noexcept
{
    if (src == nullptr || dst == nullptr)
        return nullPointer;
    return len <= 0 ? badLength : ok;
}

/** Class 0: sqrtf of every element at least 0 (ordered: a NaN counts as negative). */
inline VectorStatus sqrtClass0 (const float* s, float* d, std::int32_t n) noexcept
{
    float negativeRoot;
    __builtin_memcpy (&negativeRoot, &negativeRootBits, 4);
    bool negative = false;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const float x = s[i];
        if (x >= 0.0f)
            d[i] = __builtin_sqrtf (x);
        else
        {
            d[i] = negativeRoot;
            negative = true;
        }
    }
    return negative ? sqrtOfNegative : ok;
}

/** The estimate path raises invalid-operation and divide-by-zero flags on special lanes: the
    kernels run with every exception masked and give the caller back its own flags of these two
    kinds, keeping denormal, overflow, underflow and precision flags raised inside. Calling
    thread's own register only. */
class MaskedExceptions
{
public:
    MaskedExceptions() noexcept : caller_ (_mm_getcsr())
    {
        if ((caller_ & allMasks) != allMasks)
            _mm_setcsr ((caller_ | allMasks) & ~(invalid | denormal | divideByZero | overflow | underflow));
    }
    ~MaskedExceptions()
    {
        __asm__ __volatile__ ("" ::: "memory");
        const unsigned now = _mm_getcsr();
        if (((now ^ caller_) & ~precision) != 0)
            _mm_setcsr ((caller_ & ~keptFlags) | (now & keptFlags));
    }
    MaskedExceptions (const MaskedExceptions&) = delete;
    MaskedExceptions& operator= (const MaskedExceptions&) = delete;

private:
    static constexpr unsigned invalid = 0x01, denormal = 0x02, divideByZero = 0x04, overflow = 0x08, underflow = 0x10,
                              precision = 0x20, allMasks = 0x1f80;
    static constexpr unsigned keptFlags = denormal | overflow | underflow | precision;
    unsigned caller_;
};

/** One lane count of x < 0 (ordered): the bits of the lanes' signs. */
template <class Ops>
inline int negativeLanes (typename Ops::V x) noexcept { return Ops::signs (Ops::less (x, Ops::zero())); }

/** Exact roots of a whole register; returns its negative lanes. */
template <class Ops>
inline int exactRegister (const float* s, float* d) noexcept
{
    const auto x = Ops::loadu (s);
    Ops::storeu (d, Ops::sqrt (x));
    return negativeLanes<Ops> (x);
}

inline int exactPair (const float* s, float* d) noexcept
{
    const __m128 x = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (s)));
    _mm_store_sd (reinterpret_cast<double*> (d), _mm_castps_pd (_mm_sqrt_ps (x)));
    return _mm_movemask_ps (_mm_cmplt_ps (x, _mm_setzero_ps())) & 3;
}

inline int exactSingle (const float* s, float* d) noexcept
{
    const __m128 x = _mm_load_ss (s);
    _mm_store_ss (d, _mm_sqrt_ss (x));
    return _mm_movemask_ps (_mm_cmplt_ss (x, _mm_setzero_ps())) & 1;
}

/** Classes 1 to 5: 0.5 x e (3 - x e^2) in the order e, h = x e, g = e h - 3, m = h (-0.5),
    r = g m; the lane is special when m is infinite or NaN. */
template <class Ops>
struct RefinedEstimate
{
    typename Ops::V root, special;

    explicit RefinedEstimate (typename Ops::V x) noexcept
    {
        const auto e = Ops::rsqrtEstimate (x);
        const auto h = Ops::mul (x, e);
        const auto g = Ops::sub (Ops::mul (e, h), Ops::set1 (3.0f));
        const auto m = Ops::mul (h, Ops::set1 (-0.5f));
        root = Ops::mul (g, m);
        const auto expMask = Ops::bits (exponentBits);
        special = Ops::equal (Ops::bitAnd (m, expMask), expMask);
    }
};

enum class Prefetch
{
    never,
    always,
    unalignedForms
};

/** Blocks of four registers; the loop form is fixed by the caller's alignment test. */
template <class Ops, bool AlignedLoads, bool AlignedStores, bool PrefetchSource>
inline int estimateBlocks (const float* s, float* d, std::int32_t blocks) noexcept
{
    constexpr std::int32_t lanes = Ops::lanes, block = 4 * lanes;
    int negative = 0;
    for (std::int32_t b = 0; b < blocks; ++b, s += block, d += block)
    {
        if (PrefetchSource)
            Ops::prefetch (s + 24);
        typename Ops::V x[4];
        for (int r = 0; r < 4; ++r)
            x[r] = AlignedLoads ? Ops::load (s + r * lanes) : Ops::loadu (s + r * lanes);
        const RefinedEstimate<Ops> e0 (x[0]), e1 (x[1]), e2 (x[2]), e3 (x[3]);
        const auto special = Ops::bitOr (Ops::bitOr (e0.special, e1.special), Ops::bitOr (e2.special, e3.special));
        typename Ops::V r[4] = { e0.root, e1.root, e2.root, e3.root };
        if (Ops::anyLane (special))
            for (int k = 0; k < 4; ++k)
            {
                r[k] = Ops::sqrt (x[k]);
                negative |= negativeLanes<Ops> (x[k]);
            }
        for (int k = 0; k < 4; ++k)
            if (AlignedStores)
                Ops::store (d + k * lanes, r[k]);
            else
                Ops::storeu (d + k * lanes, r[k]);
    }
    return negative;
}

/** Classes 1 to 5: an exact head to the destination's register boundary, estimate blocks of four
    registers in one of three loop forms, an exact tail in halving steps. Nonzero when a negative
    element was met. */
template <class Ops, Prefetch Fetch>
inline int sqrtKernelSse (const float* s, float* d, std::int32_t n) noexcept
{
    constexpr std::int32_t lanes = Ops::lanes, block = 4 * lanes;
    MaskedExceptions masked;
    int negative = 0;
    for (; (address (d) & (Ops::bytes - 4)) != 0; ++s, ++d)
    {
        negative |= exactSingle (s, d);
        if (--n == 0)
            return negative;
    }
    const std::int32_t blocks = n / block;
    // clang-format off
    if (address (d) % Ops::bytes != 0)
        negative |= estimateBlocks<Ops, false, false, Fetch != Prefetch::never> (s, d, blocks);
    else if (address (s) % Ops::bytes != 0)
        negative |= estimateBlocks<Ops, false, true, Fetch != Prefetch::never> (s, d, blocks);
    else
        negative |= estimateBlocks<Ops, true, true, Fetch == Prefetch::always> (s, d, blocks);
    // clang-format on
    s += blocks * block;
    d += blocks * block;
    n -= blocks * block;
    if (lanes == 8 && n >= 16)
    {
        negative |= exactRegister<Ops> (s, d) | exactRegister<Ops> (s + 8, d + 8);
        s += 16, d += 16, n -= 16;
    }
    if (n >= 8)
    {
        if (lanes == 8)
            negative |= exactRegister<Ops> (s, d);
        else
            negative |= exactRegister<Ops128> (s, d) | exactRegister<Ops128> (s + 4, d + 4);
        s += 8, d += 8, n -= 8;
    }
    if (n >= 4)
    {
        negative |= exactRegister<Ops128> (s, d);
        s += 4, d += 4, n -= 4;
    }
    if (n >= 2)
    {
        negative |= exactPair (s, d);
        s += 2, d += 2, n -= 2;
    }
    if (n == 1)
        negative |= exactSingle (s, d);
    return negative;
}

template <class Kernel>
inline VectorStatus sqrtEntry (const float* src, float* dst, std::int32_t len, Kernel kernel) noexcept
{
    const auto status = sqrtChecks (src, dst, len);
    if (status != ok)
        return status;
    return kernel (src, dst, len) != 0 ? sqrtOfNegative : ok;
}
