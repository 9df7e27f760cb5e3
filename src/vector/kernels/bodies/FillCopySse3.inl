// Zero, set and copy kernels of classes 1 to 4: 16-byte stores, streaming decided by the
// leaf-2 cache size (CacheLookup.inl). Byte counts are 64-bit.

/** Fewer than 16 bytes of a repeating 4-byte pattern whose phase starts at p. */
inline void fillSmall (Byte* p, std::int64_t n, std::uint64_t pattern8) noexcept
{
    if (n >= 8)
    {
        put8 (p, pattern8);
        put8 (p + n - 8, pattern8);
    }
    else if (n >= 4)
    {
        put4 (p, pattern8);
        put4 (p + n - 4, pattern8);
    }
    else
        for (std::int64_t i = 0; i < n; ++i)
            p[i] = 0;
}

template <class Ops>
inline void zeroKernelSse3 (Byte* p, std::int64_t n) noexcept
{
    if (n < 16)
    {
        fillSmall (p, n, 0);
        return;
    }
    const auto dist = static_cast<std::int64_t> ((16 - (address (p) & 15)) & 15);
    // clang-format off
    if ((dist & 1) != 0) { put1 (p, 0); p += 1; }
    if ((dist & 2) != 0) { put2 (p, 0); p += 2; }
    if ((dist & 4) != 0) { put4 (p, 0); p += 4; }
    if ((dist & 8) != 0) { put8 (p, 0); p += 8; }
    // clang-format on
    n -= dist;
    if (n == 0)
        return;
    const auto v = Ops::pattern (0);
    if (n >= 64)
    {
        std::int64_t cache = 0;
        if (n > 512 * kib && (cache = compactLeaf2CacheSize()) > 0 && n >= cache)
        {
            for (; n >= 16; n -= 16, p += 16)
                Ops::putStreaming (p, v);
            Ops::fence();
        }
        else
            for (; n >= 64; n -= 64, p += 64)
            {
                Ops::putAligned (p, v);
                Ops::putAligned (p + 16, v);
                Ops::putAligned (p + 32, v);
                Ops::putAligned (p + 48, v);
            }
    }
    for (; n >= 16; n -= 16, p += 16)
        Ops::putAligned (p, v);
    fillSmall (p, n, 0);
}

/** Whole elements from a 4-byte-aligned p: the small case of the class 1-4 set. */
inline void setSmallElements (Byte* p, std::int64_t m, std::uint32_t v) noexcept
{
    if (m == 1)
        put4 (p, v);
    else if (m == 2)
        put8 (p, doubled (v));
    else if (m == 3)
    {
        put8 (p, doubled (v));
        put8 (p + 4, doubled (v));
    }
}

template <class Ops>
inline void setAligned64Sse3 (Byte*& p, std::int64_t& m, __m128i v) noexcept
{
    for (; m >= 16; m -= 16, p += 64)
    {
        Ops::putAligned (p, v);
        Ops::putAligned (p + 16, v);
        Ops::putAligned (p + 32, v);
        Ops::putAligned (p + 48, v);
    }
    for (; m >= 4; m -= 4, p += 16)
        Ops::putAligned (p, v);
}

template <class Ops>
inline void setKernelSse3 (std::uint32_t v, float* dst, std::int64_t m) noexcept
{
    auto* p = reinterpret_cast<Byte*> (dst);
    if ((address (p) & 1) != 0)
    {
        for (std::int64_t i = 0; i < m; ++i)
            put4 (p + 4 * i, v);
        return;
    }
    if ((address (p) & 2) != 0)
    {
        // The phase shifts by 2 bytes: write both end elements whole, then the rotated pattern
        // over the 4-byte-aligned bytes in between.
        put4 (p, v);
        put4 (p + 4 * (m - 1), v);
        if (m == 1)
            return;
        v = (v >> 16) | (v << 16);
        p += 2;
        m -= 1;
    }
    const auto pv = Ops::pattern (v);
    if (m > 262144)
    {
        for (; (address (p) & 15) != 0; --m, p += 4)
            put4 (p, v);
        const auto cache = compactLeaf2CacheSize();
        if (cache > 0 && m > cache / 4)
        {
            for (; m >= 4; m -= 4, p += 16)
                Ops::putStreaming (p, pv);
            Ops::fence();
        }
        else
            setAligned64Sse3<Ops> (p, m, pv);
        setSmallElements (p, m, v);
        return;
    }
    if (m < 4)
    {
        setSmallElements (p, m, v);
        return;
    }
    Ops::put (p, pv);
    const auto step = static_cast<std::int64_t> (16 - (address (p) & 15));
    p += step;
    m -= step / 4;
    setAligned64Sse3<Ops> (p, m, pv);
    setSmallElements (p, m, v);
}

/** Class 1 and 4 copies below 64 bytes: 8-byte moves from the end down, the first 8 last. */
inline void copySmallFromEnd (const Byte* s, Byte* d, std::int64_t n) noexcept
{
    if (n < 8)
    {
        for (std::int64_t i = n - 1; i >= 0; --i)
            d[i] = s[i];
        return;
    }
    std::int64_t pos = n - 8;
    move8 (d + pos, s + pos);
    while (pos > 8)
    {
        pos -= 8;
        move8 (d + pos, s + pos);
    }
    move8 (d, s);
}

/** Touch-then-stream pass of classes 1 and 4: 256 KiB blocks read ahead one byte per stride,
    copied with 16-byte non-temporal stores (d 16-byte aligned), then a fence. */
template <class Ops, int TouchStride>
inline void copyStreamingPass (const Byte* s, Byte* d, std::int64_t n) noexcept
{
    constexpr std::int64_t block = 256 * kib;
    volatile Byte sink = 0;
    while (n >= 16)
    {
        const std::int64_t len = n >= block ? block : n - n % 16;
        if (len == block)
            for (std::int64_t i = 0; i < len; i += TouchStride)
                sink = s[i];
        else
            for (std::int64_t i = len - 1; i >= 0; i -= TouchStride)
                sink = s[i];
        for (std::int64_t i = 0; i < len; i += 16)
            Ops::putStreaming (d + i, Ops::get (s + i));
        s += len;
        d += len;
        n -= len;
    }
    Ops::fence();
    (void) sink;
    copySmallFromEnd (s, d, n);
}

template <class Ops>
inline void copyKernelSse3 (const Byte* s, Byte* d, std::int64_t n) noexcept
{
    if (n < 64)
    {
        copySmallFromEnd (s, d, n);
        return;
    }
    const bool alignedOnEntry = (address (d) & 15) == 0;
    const auto dist = static_cast<std::int64_t> ((16 - (address (d) & 15)) & 15);
    if (dist != 0)
    {
        Ops::move (d, s);
        s += dist;
        d += dist;
        n -= dist;
    }
    const bool sourceAligned = (address (s) & 15) == 0;
    if (n >= 512 * kib && (alignedOnEntry || ! sourceAligned))
    {
        const auto cache = compactLeaf2CacheSize();
        if (cache > 0 && n >= (cache / cacheSharingCount()) / 2)
        {
            copyStreamingPass<Ops, 128> (s, d, n);
            return;
        }
    }
    if (sourceAligned)
        for (; n >= 64; n -= 64, s += 64, d += 64)
            for (int k = 0; k < 64; k += 16)
                Ops::putAligned (d + k, Ops::getAligned (s + k));
    else
        for (; n >= 64; n -= 64, s += 64, d += 64)
            for (int k = 0; k < 64; k += 16)
                Ops::putAligned (d + k, Ops::get (s + k));
    if (n > 0)
        copySmallFromEnd (s, d, n);
}

/** Classes 2 and 3 below 128 bytes: 64, 32, 16, 8, 4 forward, then up to 3 bytes from the end. */
template <class Ops>
inline void copySmallSsse3 (const Byte* s, Byte* d, std::int64_t n) noexcept
{
    std::int64_t i = 0;
    for (std::int64_t piece = 64; piece >= 16; piece /= 2)
        if ((n - i) >= piece)
        {
            for (std::int64_t k = 0; k < piece; k += 16)
                Ops::move (d + i + k, s + i + k);
            i += piece;
        }
    // clang-format off
    if (n - i >= 8) { move8 (d + i, s + i); i += 8; }
    if (n - i >= 4) { move4 (d + i, s + i); i += 4; }
    // clang-format on
    for (std::int64_t k = n - 1; k >= i; --k)
        d[k] = s[k];
}

template <class Ops>
inline void copyKernelSsse3 (const Byte* s, Byte* d, std::int64_t n) noexcept
{
    if (n < 16)
    {
        copySmallSsse3<Ops> (s, d, n);
        return;
    }
    const auto dist = static_cast<std::int64_t> ((16 - (address (d) & 15)) & 15);
    // clang-format off
    if ((dist & 1) != 0) { move1 (d, s); d += 1; s += 1; }
    if ((dist & 2) != 0) { move2 (d, s); d += 2; s += 2; }
    if ((dist & 4) != 0) { move4 (d, s); d += 4; s += 4; }
    if ((dist & 8) != 0) { move8 (d, s); d += 8; s += 8; }
    // clang-format on
    n -= dist;
    const bool sourceAligned = (address (s) & 15) == 0;
    if (n > 128 * kib)
    {
        const auto cache = compactLeaf2CacheSize();
        if (cache > 0 && n > cache / 2)
        {
            for (; n >= 16; n -= 16, s += 16, d += 16)
                Ops::putStreaming (d, sourceAligned ? Ops::getAligned (s) : Ops::get (s));
            Ops::fence();
            copySmallSsse3<Ops> (s, d, n);
            return;
        }
    }
    if (sourceAligned)
        for (; n >= 128; n -= 128, s += 128, d += 128)
            for (int k = 0; k < 128; k += 16)
                Ops::putAligned (d + k, Ops::getAligned (s + k));
    else
        for (; n >= 128; n -= 128, s += 128, d += 128)
            for (int k = 0; k < 128; k += 16)
                Ops::putAligned (d + k, Ops::get (s + k));
    copySmallSsse3<Ops> (s, d, n);
}

/** Class 4 below 64 bytes: 32, 16 (two 8-byte moves), 8, 4, then single bytes from the end. */
template <class Ops>
inline void copySmallSse41 (const Byte* s, Byte* d, std::int64_t n) noexcept
{
    std::int64_t i = 0;
    // clang-format off
    if (n - i >= 32) { Ops::move (d + i, s + i); Ops::move (d + i + 16, s + i + 16); i += 32; }
    if (n - i >= 16) { move8 (d + i, s + i); move8 (d + i + 8, s + i + 8); i += 16; }
    if (n - i >= 8) { move8 (d + i, s + i); i += 8; }
    if (n - i >= 4) { move4 (d + i, s + i); i += 4; }
    // clang-format on
    for (std::int64_t k = n - 1; k >= i; --k)
        d[k] = s[k];
}

template <class Ops>
inline void copyKernelSse41 (const Byte* s, Byte* d, std::int64_t n) noexcept
{
    if (n < 64)
    {
        copySmallSse41<Ops> (s, d, n);
        return;
    }
    const bool alignedOnEntry = (address (d) & 15) == 0;
    const auto dist = static_cast<std::int64_t> ((16 - (address (d) & 15)) & 15);
    if (dist != 0)
    {
        Ops::move (d, s);
        s += dist;
        d += dist;
        n -= dist;
    }
    const bool sourceAligned = (address (s) & 15) == 0;
    if (n >= 1 * mib && (alignedOnEntry || ! sourceAligned))
    {
        const auto cache = compactLeaf2CacheSize();
        if (cache > 0 && n >= cache / 2)
        {
            copyStreamingPass<Ops, 64> (s, d, n);
            return;
        }
    }
    if (sourceAligned)
    {
        // Direction by 4-KiB aliasing of the loads against the earlier stores.
        const auto delta = static_cast<std::int64_t> (address (s) & 4095) - static_cast<std::int64_t> (address (d) & 4095);
        if ((delta > 0 && delta <= 160) || delta < -3936)
        {
            for (; n >= 64; n -= 64, s += 64, d += 64)
                for (int k = 0; k < 64; k += 16)
                    Ops::putAligned (d + k, Ops::getAligned (s + k));
            copySmallSse41<Ops> (s, d, n);
            return;
        }
        std::int64_t end = n;
        for (std::int64_t piece = 1; piece <= 32; piece *= 2)
            if ((n & piece) != 0)
            {
                end -= piece;
                for (std::int64_t k = 0; k < piece; ++k)
                    d[end + k] = s[end + k];
            }
        for (; end >= 64; end -= 64)
            for (int k = 48; k >= 0; k -= 16)
                Ops::putAligned (d + end - 64 + k, Ops::getAligned (s + end - 64 + k));
        return;
    }
    for (; n >= 64; n -= 64, s += 64, d += 64)
        for (int k = 0; k < 64; k += 16)
            Ops::putAligned (d + k, Ops::get (s + k));
    copySmallSse41<Ops> (s, d, n);
}
