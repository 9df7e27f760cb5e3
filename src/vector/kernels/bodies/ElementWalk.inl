// The walk of the element-wise operations, written once: scalar below a class's minimum length,
// a scalar head up to the alignment the class seeks, blocks of unroll x lanes, the class's tail.
// A walk description (per class and entry) holds the numbers; a body holds the arithmetic.

enum class MisalignedTarget
{
    scalar,          // a target off a 4-byte boundary: every element one at a time
    unalignedStores  // no head, blocks with unaligned stores
};

enum class BlockTail
{
    scalar,     // the rest one at a time
    oneVector,  // one vector when a whole one remains, then one at a time
    vectors     // vectors while whole ones remain, then one at a time
};

enum class StreamRule
{
    never,
    targetAligned,          // the aligned array reached its boundary
    targetAndSourceAligned  // ... and the source sits on a 16-byte boundary too
};

enum class StoreKind
{
    aligned,
    unaligned,
    streaming
};

template <bool B>
struct Flag
{
    static constexpr bool value = B;
};

/** Runs a body over n elements with walk W; alignTarget is the array whose address is aligned. */
template <class Ops, class W, class Body>
inline void walkElements (Body& body, const void* alignTarget, std::int32_t n) noexcept
{
    constexpr std::int32_t lanes = Ops::lanes;
    constexpr std::int32_t block = lanes * W::unroll;
    if (n < W::minBlocked)
    {
        body.scalar (0, n);
        return;
    }
    std::int32_t i = 0;
    bool targetAligned = false;
    const auto addr = address (alignTarget);
    if (n <= W::unalignedUpTo)
    {
    }
    else if ((addr & 3) != 0)
    {
        if (W::misaligned == MisalignedTarget::scalar)
        {
            body.scalar (0, n);
            return;
        }
    }
    else
    {
        const auto off = static_cast<std::int32_t> (addr % W::alignBytes);
        const std::int32_t head = off != 0 ? (W::alignBytes - off) / 4 : 0;
        if (n < head + block)
        {
            body.scalar (0, n);
            return;
        }
        body.scalar (0, head);
        i = head;
        targetAligned = true;
    }
    const std::int32_t blocks = (n - i) / block;
    const std::int32_t end = i + blocks * block;
    const bool stream = W::stream != StreamRule::never && targetAligned && blocks > W::streamAboveBlocks
                        && (W::stream == StreamRule::targetAligned || body.sourceAligned16 (i));
    body.template run<block> (i, end, stream);
    i = end;
    if (W::tail == BlockTail::oneVector && n - i >= lanes)
    {
        body.template run<lanes> (i, i + lanes, false);
        i += lanes;
    }
    else if (W::tail == BlockTail::vectors)
    {
        const std::int32_t more = (n - i) / lanes * lanes;
        body.template run<lanes> (i, i + more, false);
        i += more;
    }
    body.scalar (i, n);
}

/** Stores of one walk: streaming (then a fence) or by the destination's own alignment. */
template <class Ops, std::int32_t Step, class Compute>
inline void storeRun (float* d, std::int32_t i, std::int32_t end, bool stream, Compute compute) noexcept
{
    if (i >= end)
        return;
    constexpr std::int32_t lanes = Ops::lanes;
    if (stream)
    {
        for (; i < end; i += Step)
            for (std::int32_t k = 0; k < Step; k += lanes)
                Ops::stream (d + i + k, compute (i + k));
        Ops::fence();
    }
    else if (address (d + i) % Ops::bytes == 0)
    {
        for (; i < end; i += Step)
            for (std::int32_t k = 0; k < Step; k += lanes)
                Ops::store (d + i + k, compute (i + k));
    }
    else
    {
        for (; i < end; i += Step)
            for (std::int32_t k = 0; k < Step; k += lanes)
                Ops::storeu (d + i + k, compute (i + k));
    }
}

struct AddOp
{
    template <class Ops>
    static typename Ops::V vector (typename Ops::V a, typename Ops::V b) noexcept { return Ops::add (a, b); }
    static float scalar (float a, float b) noexcept { return a + b; }
};

/** The first operand is subtracted from the second. */
struct SubtractOp
{
    template <class Ops>
    static typename Ops::V vector (typename Ops::V a, typename Ops::V b) noexcept { return Ops::sub (b, a); }
    static float scalar (float a, float b) noexcept { return b - a; }
};

struct MultiplyOp
{
    template <class Ops>
    static typename Ops::V vector (typename Ops::V a, typename Ops::V b) noexcept { return Ops::mul (a, b); }
    static float scalar (float a, float b) noexcept { return a * b; }
};

template <class Ops, class Op>
struct BinaryBody
{
    const float* a;
    const float* b;
    float* d;

    void scalar (std::int32_t i, std::int32_t end) noexcept
    {
        for (; i < end; ++i)
            d[i] = Op::scalar (a[i], b[i]);
    }
    bool sourceAligned16 (std::int32_t i) const noexcept { return address (a + i) % 16 == 0 && address (b + i) % 16 == 0; }
    template <std::int32_t Step>
    void run (std::int32_t i, std::int32_t end, bool stream) noexcept
    {
        const float* x = a;
        const float* y = b;
        storeRun<Ops, Step> (d, i, end, stream, [x, y] (std::int32_t k) {
            return Op::template vector<Ops> (Ops::loadu (x + k), Ops::loadu (y + k));
        });
    }
};

template <class Ops>
struct ScaleBody
{
    const float* s;
    float c;
    float* d;

    void scalar (std::int32_t i, std::int32_t end) noexcept
    {
        for (; i < end; ++i)
            d[i] = s[i] * c;
    }
    bool sourceAligned16 (std::int32_t i) const noexcept { return address (s + i) % 16 == 0; }
    template <std::int32_t Step>
    void run (std::int32_t i, std::int32_t end, bool stream) noexcept
    {
        const float* x = s;
        const auto vc = Ops::set1 (c);
        storeRun<Ops, Step> (d, i, end, stream, [x, vc] (std::int32_t k) { return Ops::mul (Ops::loadu (x + k), vc); });
    }
};

template <class Ops>
struct AccumulateBody
{
    const float* s;
    float c;
    float* d;

    void scalar (std::int32_t i, std::int32_t end) noexcept
    {
        for (; i < end; ++i)
            d[i] = Ops::maddScalar (d[i], s[i], c);
    }
    bool sourceAligned16 (std::int32_t i) const noexcept { return address (s + i) % 16 == 0; }
    template <std::int32_t Step>
    void run (std::int32_t i, std::int32_t end, bool stream) noexcept
    {
        const float* x = s;
        const float* acc = d;
        const auto vc = Ops::set1 (c);
        storeRun<Ops, Step> (d, i, end, stream, [x, acc, vc] (std::int32_t k) {
            return Ops::madd (Ops::loadu (acc + k), Ops::loadu (x + k), vc);
        });
    }
};

template <class Ops>
struct SquareBody
{
    const float* s;
    float* d;

    void scalar (std::int32_t i, std::int32_t end) noexcept
    {
        for (; i < end; ++i)
            d[i] = s[i] * s[i];
    }
    bool sourceAligned16 (std::int32_t i) const noexcept { return address (s + i) % 16 == 0; }
    template <std::int32_t Step>
    void run (std::int32_t i, std::int32_t end, bool stream) noexcept
    {
        const float* x = s;
        storeRun<Ops, Step> (d, i, end, stream, [x] (std::int32_t k) {
            const auto v = Ops::loadu (x + k);
            return Ops::mul (v, v);
        });
    }
};

// Walk descriptions shared by several classes.

/** Class 0 and the accumulations of classes 1 to 4: 16-byte target, blocks of 8. */
struct WalkSse2
{
    static constexpr std::int32_t minBlocked = 8, alignBytes = 16, unroll = 2, unalignedUpTo = 0, streamAboveBlocks = 0;
    static constexpr MisalignedTarget misaligned = MisalignedTarget::scalar;
    static constexpr BlockTail tail = BlockTail::scalar;
    static constexpr StreamRule stream = StreamRule::never;
};

/** The kernels of classes 1 to 4: no blocks below 11, a misaligned target gets unaligned stores. */
template <StreamRule Rule, std::int32_t StreamAbove>
struct WalkSse3Kernel
{
    static constexpr std::int32_t minBlocked = 11, alignBytes = 16, unroll = 2, unalignedUpTo = 0, streamAboveBlocks = StreamAbove;
    static constexpr MisalignedTarget misaligned = MisalignedTarget::unalignedStores;
    static constexpr BlockTail tail = BlockTail::scalar;
    static constexpr StreamRule stream = Rule;
};

/** Class 5: 32-byte target, blocks of 16. */
struct WalkAvx
{
    static constexpr std::int32_t minBlocked = 16, alignBytes = 32, unroll = 2, unalignedUpTo = 0, streamAboveBlocks = 0;
    static constexpr MisalignedTarget misaligned = MisalignedTarget::scalar;
    static constexpr BlockTail tail = BlockTail::scalar;
    static constexpr StreamRule stream = StreamRule::never;
};

/** Class 6: unaligned blocks up to a length, aligned beyond, one vector of 8 before the tail. */
template <std::int32_t UnalignedUpTo>
struct WalkAvx2
{
    static constexpr std::int32_t minBlocked = 16, alignBytes = 32, unroll = 2, unalignedUpTo = UnalignedUpTo, streamAboveBlocks = 0;
    static constexpr MisalignedTarget misaligned = MisalignedTarget::scalar;
    static constexpr BlockTail tail = BlockTail::oneVector;
    static constexpr StreamRule stream = StreamRule::never;
};

/** The squares of classes 0 and 6: the source is aligned, blocks of 4 vectors, then vectors. */
template <std::int32_t MinBlocked, std::int32_t AlignBytes>
struct WalkSquareSourceAligned
{
    static constexpr std::int32_t minBlocked = MinBlocked, alignBytes = AlignBytes, unroll = 4, unalignedUpTo = 0, streamAboveBlocks = 0;
    static constexpr MisalignedTarget misaligned = MisalignedTarget::scalar;
    static constexpr BlockTail tail = BlockTail::vectors;
    static constexpr StreamRule stream = StreamRule::never;
};

template <class Ops, class Op, class W>
inline VectorStatus binaryEntry (const float* a, const float* b, float* d, std::int32_t n) noexcept
{
    if (a == nullptr || b == nullptr || d == nullptr)
        return nullPointer;
    if (n <= 0)
        return badLength;
    BinaryBody<Ops, Op> body { a, b, d };
    walkElements<Ops, W> (body, d, n);
    return ok;
}

template <class Ops, class W>
inline void scaleWalk (const float* s, float c, float* d, std::int32_t n) noexcept
{
    ScaleBody<Ops> body { s, c, d };
    walkElements<Ops, W> (body, d, n);
}

template <class Ops, class W>
inline VectorStatus accumulateEntry (const float* s, float c, float* sd, std::int32_t n) noexcept
{
    if (s == nullptr || sd == nullptr)
        return nullPointer;
    if (n <= 0)
        return badLength;
    AccumulateBody<Ops> body { s, c, sd };
    walkElements<Ops, W> (body, sd, n);
    return ok;
}

template <class Ops, class W>
inline void squareSourceAligned (const float* s, float* d, std::int32_t n) noexcept
{
    SquareBody<Ops> body { s, d };
    walkElements<Ops, W> (body, s, n);
}

/** Squares of classes 1 to 4: a head of up to 3 elements, blocks of Block elements, then halving
    pieces down to 4, a pair and a single element; Prefetch for large aligned runs (classes 2, 3). */
template <class Ops, std::int32_t Block, bool Prefetch>
inline void squareKernelSse (const float* s, float* d, std::int32_t n) noexcept
{
    std::int32_t i = 0;
    for (; i < n && i < 3 && address (d + i) % 16 >= 4; ++i)
        d[i] = s[i] * s[i];
    SquareBody<Ops> body { s, d };
    const std::int32_t blocks = (n - i) / Block;
    const bool prefetch = Prefetch && address (s + i) % 16 == 0 && address (d + i) % 16 == 0 && n - i >= 4096;
    if (prefetch)
        for (std::int32_t b = 0; b < blocks; ++b, i += Block)
        {
            _mm_prefetch (reinterpret_cast<const char*> (s + i) + 512, _MM_HINT_T0);
            _mm_prefetch (reinterpret_cast<const char*> (s + i) + 576, _MM_HINT_T0);
            body.template run<Block> (i, i + Block, false);
        }
    else
    {
        body.template run<Block> (i, i + blocks * Block, false);
        i += blocks * Block;
    }
    for (std::int32_t piece = Block / 2; piece >= 4; piece /= 2)
        if (n - i >= piece)
        {
            body.template run<4> (i, i + piece, false);
            i += piece;
        }
    body.scalar (i, n);
}

/** Square of class 5: a masked head to the destination's 64-byte boundary, streaming or
    prefetching blocks by the traffic (8 bytes per element), a masked tail. */
template <class Ops>
inline void squareKernelAvx (const float* s, float* d, std::int32_t n, std::int32_t prefetchBytes, bool streaming) noexcept
{
    std::int32_t i = 0;
    if ((address (d) & 60) != 0)
    {
        std::int32_t k = 16 - static_cast<std::int32_t> ((address (d) / 4) % 16);
        if (k > n)
            k = n;
        if (k >= 8)
        {
            const auto v = Ops::loadu (s);
            Ops::storeu (d, Ops::mul (v, v));
            i = 8;
            k -= 8;
        }
        if (k > 0)
        {
            const auto m = Ops::firstLanes (k);
            const auto v = Ops::maskLoad (s + i, m);
            Ops::maskStore (d + i, m, Ops::mul (v, v));
            i += k;
        }
    }
    SquareBody<Ops> body { s, d };
    const bool stream = streaming && s != d && (address (d) & 3) == 0 && address (d + i) % 32 == 0;
    if (stream || prefetchBytes != 0 || address (s + i) % 32 != 0)
    {
        for (; n - i >= 16; i += 16)
        {
            if (prefetchBytes != 0)
                _mm_prefetch (reinterpret_cast<const char*> (s + i) + prefetchBytes, _MM_HINT_T0);
            if (stream)
                for (int k = 0; k < 16; k += 8)
                {
                    const auto v = Ops::loadu (s + i + k);
                    Ops::stream (d + i + k, Ops::mul (v, v));
                }
            else
                body.template run<16> (i, i + 16, false);
        }
        if (stream)
            Ops::fence();
    }
    else
    {
        const std::int32_t end = i + (n - i) / 32 * 32;
        body.template run<32> (i, end, false);
        i = end;
        if (n - i >= 16)
        {
            body.template run<16> (i, i + 16, false);
            i += 16;
        }
    }
    if (n - i >= 8)
    {
        body.template run<8> (i, i + 8, false);
        i += 8;
    }
    if (n - i > 0)
    {
        const auto m = Ops::firstLanes (n - i);
        const auto v = Ops::maskLoad (s + i, m);
        Ops::maskStore (d + i, m, Ops::mul (v, v));
    }
}
