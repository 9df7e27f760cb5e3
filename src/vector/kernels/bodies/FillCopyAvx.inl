// Zero, set and copy kernels of classes 5 and 6: 32-byte fills streaming above 2 MiB, string
// moves for copies from 32 KiB. Byte counts are 64-bit.

/** Pieces of 128, 64, 32, 16, 8, 4, 2, 1 bytes by the bits of n (n below 256), unaligned. */
template <class Ops>
inline void fillPiecesAvx (Byte* p, std::int64_t n, __m256i v, std::uint64_t pattern8) noexcept
{
    for (std::int64_t piece = 128; piece >= 32; piece /= 2)
        if ((n & piece) != 0)
        {
            for (std::int64_t k = 0; k < piece; k += 32)
                Ops::put (p + k, v);
            p += piece;
        }
    // clang-format off
    if ((n & 16) != 0) { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), _mm256_castsi256_si128 (v)); p += 16; }
    if ((n & 8) != 0) { put8 (p, pattern8); p += 8; }
    if ((n & 4) != 0) { put4 (p, pattern8); p += 4; }
    if ((n & 2) != 0) { put2 (p, pattern8); p += 2; }
    if ((n & 1) != 0) put1 (p, pattern8);
    // clang-format on
}

/** The class 5/6 fill of n bytes with a 4-byte pattern (zero, or set at a 4-byte-aligned p).
    From 32 KiB it clears backwards in 64-byte steps of two aligned 32-byte stores: half the store
    count of 16-byte stores, which keeps large fills at the speed of the C library's memset. */
template <class Ops>
inline void fillKernelAvx (Byte* p, std::int64_t n, std::uint32_t pattern) noexcept
{
    const auto v = Ops::pattern (pattern);
    const auto v8 = doubled (pattern);
    if (n < 256)
    {
        fillPiecesAvx<Ops> (p, n, v, v8);
        return;
    }
    Ops::put (p, v);
    const auto step = static_cast<std::int64_t> (32 - (address (p) & 31));
    p += step;
    n -= step;
    if (n < 32 * kib)
    {
        for (; n >= 256; n -= 256, p += 256)
            for (int k = 0; k < 256; k += 32)
                Ops::putAligned (p + k, v);
        fillPiecesAvx<Ops> (p, n, v, v8);
        return;
    }
    if ((n & 63) != 0)
    {
        Ops::put (p + n - 64, v);
        Ops::put (p + n - 32, v);
        n &= ~std::int64_t { 63 };
    }
    for (Byte* q = p + n; q > p; q -= 64)
    {
        Ops::putAligned (q - 32, v);
        Ops::putAligned (q - 64, v);
    }
}

/** Non-temporal fill above 2 MiB when also larger than the largest data cache; a fence ends it. */
template <class Ops>
inline void fillStreamingAvx (Byte* p, std::int64_t n, std::uint32_t pattern) noexcept
{
    std::int32_t cache = 0;
    if (n <= 2 * mib || largestDataCacheSize (&cache) != ok || cache <= 0 || n <= cache)
    {
        fillKernelAvx<Ops> (p, n, pattern);
        return;
    }
    const auto v = Ops::pattern (pattern);
    if ((address (p) & 63) != 0)
    {
        Ops::put (p, v);
        Ops::put (p + 32, v);
        const auto step = static_cast<std::int64_t> (64 - (address (p) & 63));
        p += step;
        n -= step;
    }
    for (; n >= 64; n -= 64, p += 64)
    {
        Ops::putStreaming (p, v);
        Ops::putStreaming (p + 32, v);
    }
    // clang-format off
    if ((n & 32) != 0) { Ops::putStreaming (p, v); p += 32; }
    if ((n & 16) != 0) { _mm_stream_si128 (reinterpret_cast<__m128i*> (p), _mm256_castsi256_si128 (v)); p += 16; }
    const auto v8 = doubled (pattern);
    if ((n & 8) != 0) { put8 (p, v8); p += 8; }
    if ((n & 4) != 0) { put4 (p, v8); p += 4; }
    if ((n & 2) != 0) { put2 (p, v8); p += 2; }
    if ((n & 1) != 0) put1 (p, v8);
    // clang-format on
    Ops::fence();
}

/** Forward string move of the widest element both pointers share an alignment for. */
inline void stringMove (const Byte* s, Byte* d, std::int64_t n) noexcept
{
    const auto x = address (s) ^ address (d);
    // clang-format off
    const int width = (x & 7) == 0 ? 8 : (x & 3) == 0 ? 4 : (x & 1) == 0 ? 2 : 1;
    if (width > 1 && (address (d) & 1) != 0 && n >= 1) { move1 (d, s); ++d; ++s; --n; }
    if (width > 2 && (address (d) & 2) != 0 && n >= 2) { move2 (d, s); d += 2; s += 2; n -= 2; }
    if (width > 4 && (address (d) & 4) != 0 && n >= 4) { move4 (d, s); d += 4; s += 4; n -= 4; }
    // clang-format on
    auto count = static_cast<std::uint64_t> (n / width);
    // The ABI keeps the direction flag clear between calls; cld makes the forward move explicit.
    switch (width)
    {
        case 8: asm volatile ("cld\n\trep movsq" : "+S"(s), "+D"(d), "+c"(count) : : "memory", "cc"); break;
        case 4: asm volatile ("cld\n\trep movsl" : "+S"(s), "+D"(d), "+c"(count) : : "memory", "cc"); break;
        case 2: asm volatile ("cld\n\trep movsw" : "+S"(s), "+D"(d), "+c"(count) : : "memory", "cc"); break;
        default: asm volatile ("cld\n\trep movsb" : "+S"(s), "+D"(d), "+c"(count) : : "memory", "cc"); break;
    }
    n %= width;
    // clang-format off
    if (n >= 4) { move4 (d, s); d += 4; s += 4; n -= 4; }
    if (n >= 2) { move2 (d, s); d += 2; s += 2; n -= 2; }
    if (n >= 1) move1 (d, s);
    // clang-format on
}

/** Pieces of 128 (class 5 only), 64, 32, 16, 8, 4, 2, 1 bytes by the bits of n, unaligned. */
template <class Ops>
inline void copyPiecesAvx (const Byte* s, Byte* d, std::int64_t n) noexcept
{
    for (std::int64_t piece = 128; piece >= 32; piece /= 2)
        if ((n & piece) != 0)
        {
            for (std::int64_t k = 0; k < piece; k += 32)
                Ops::move (d + k, s + k);
            s += piece;
            d += piece;
        }
    // clang-format off
    if ((n & 16) != 0) { Ops128::move (d, s); s += 16; d += 16; }
    if ((n & 8) != 0) { move8 (d, s); s += 8; d += 8; }
    if ((n & 4) != 0) { move4 (d, s); s += 4; d += 4; }
    if ((n & 2) != 0) { move2 (d, s); s += 2; d += 2; }
    if ((n & 1) != 0) move1 (d, s);
    // clang-format on
}

template <class Ops>
inline void copyBlockAvx (const Byte* s, Byte* d, std::int64_t n) noexcept
{
    if (n < 256)
    {
        copyPiecesAvx<Ops> (s, d, n);
        return;
    }
    Ops::move (d, s);
    const auto step = static_cast<std::int64_t> (32 - (address (d) & 31));
    s += step;
    d += step;
    n -= step;
    if (n < 16 * kib)
    {
        if ((address (s) & 15) == 0)
        {
            if ((address (s) & 31) == 0)
                for (; n >= 256; n -= 256, s += 256, d += 256)
                    for (int k = 0; k < 256; k += 32)
                        Ops::putAligned (d + k, Ops::getAligned (s + k));
            else
                for (; n >= 256; n -= 256, s += 256, d += 256)
                    for (int k = 0; k < 256; k += 32)
                        Ops::putAligned (d + k, Ops::get (s + k));
        }
        else
            for (; n >= 64; n -= 64, s += 64, d += 64)
                for (int k = 0; k < 64; k += 16)
                    Ops128::move (d + k, s + k);
        copyPiecesAvx<Ops> (s, d, n);
        return;
    }
    for (int k = 16; k <= 64; k += 16)
        Ops128::move (d + n - k, s + n - k);
    for (std::int64_t end = n & ~std::int64_t { 63 }; end > 0; end -= 64)
        for (int k = 16; k <= 64; k += 16)
            Ops128::move (d + end - k, s + end - k);
}

template <class Ops>
inline void copyBlockAvx2 (const Byte* s, Byte* d, std::int64_t n) noexcept
{
    if (n < 128)
    {
        copyPiecesAvx<Ops> (s, d, n & 127);
        return;
    }
    if (n >= 225)
    {
        for (; (address (d) & 31) != 0; --n)
            *d++ = *s++;
        for (; n >= 64; n -= 64, s += 64, d += 64)
        {
            Ops::putAligned (d, Ops::get (s));
            Ops::putAligned (d + 32, Ops::get (s + 32));
        }
    }
    else
        for (; n >= 64; n -= 64, s += 64, d += 64)
        {
            Ops::put (d, Ops::get (s));
            Ops::put (d + 32, Ops::get (s + 32));
        }
    for (; n >= 16; n -= 16, s += 16, d += 16)
        Ops128::move (d, s);
    for (; n > 0; --n)
        *d++ = *s++;
}
