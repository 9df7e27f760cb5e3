// Zero, set and copy kernels of class 0: 16-byte stores, no streaming. Byte counts are 64-bit,
// so no length of the 32-bit entries can wrap them.

/** Clears words (4 bytes each) at a 4-byte-aligned p, 16-byte aligned stores in the middle. */
template <class Ops>
inline void zeroWordsSse2 (Byte* p, std::int64_t words, __m128i v, std::uint32_t pattern) noexcept
{
    const std::int64_t toAlign = static_cast<std::int64_t> (((16 - (address (p) & 15)) & 15) / 4);
    if (words < 4 || words < toAlign + 4)
    {
        for (std::int64_t i = 0; i < words; ++i)
            put4 (p + 4 * i, pattern);
        return;
    }
    for (std::int64_t i = 0; i < toAlign; ++i, p += 4)
        put4 (p, pattern);
    words -= toAlign;
    for (; words >= 4; words -= 4, p += 16)
        Ops::putAligned (p, v);
    for (; words > 0; --words, p += 4)
        put4 (p, pattern);
}

template <class Ops>
inline void zeroKernelSse2 (Byte* p, std::int64_t n) noexcept
{
    for (; n > 0 && (address (p) & 3) != 0; --n)
        *p++ = 0;
    const auto v = Ops::pattern (0);
    const std::int64_t tail = n % 32;
    zeroWordsSse2<Ops> (p, (n - tail) / 4, v, 0);
    p += n - tail;
    n = tail;
    const std::int64_t toAlign = static_cast<std::int64_t> ((16 - (address (p) & 15)) & 15);
    if (n >= 16 + toAlign)
    {
        for (std::int64_t i = 0; i < toAlign; ++i)
            *p++ = 0;
        n -= toAlign;
        for (; n >= 16; n -= 16, p += 16)
            Ops::putAligned (p, v);
    }
    for (; n > 0; --n)
        *p++ = 0;
}

template <class Ops>
inline void setKernelSse2 (std::uint32_t pattern, float* dst, std::int64_t m) noexcept
{
    auto* p = reinterpret_cast<Byte*> (dst);
    const std::int64_t body = m - m % 8;
    for (std::int64_t i = 0; i < body; i += 8, p += 32)
        for (int k = 0; k < 8; ++k)
            put4 (p + 4 * k, pattern);
    if ((address (p) & 3) != 0)
    {
        for (std::int64_t i = body; i < m; ++i, p += 4)
            put4 (p, pattern);
        return;
    }
    zeroWordsSse2<Ops> (p, m - body, Ops::pattern (pattern), pattern);
}

template <class Ops>
inline void copyKernelSse2 (const Byte* s, Byte* d, std::int64_t n) noexcept
{
    const std::int64_t toAlign = static_cast<std::int64_t> ((16 - (address (d) & 15)) & 15);
    if (n < 16 || n < 16 + toAlign)
    {
        for (std::int64_t i = 0; i < n; ++i)
            d[i] = s[i];
        return;
    }
    for (std::int64_t i = 0; i < toAlign; ++i)
        *d++ = *s++;
    n -= toAlign;
    // 16 bytes per store, four stores per loop step.
    if ((address (s) & 15) == 0)
    {
        for (; n >= 64; n -= 64, s += 64, d += 64)
            for (int k = 0; k < 64; k += 16)
                Ops::putAligned (d + k, Ops::getAligned (s + k));
        for (; n >= 16; n -= 16, s += 16, d += 16)
            Ops::putAligned (d, Ops::getAligned (s));
    }
    else
    {
        for (; n >= 64; n -= 64, s += 64, d += 64)
            for (int k = 0; k < 64; k += 16)
                Ops::putAligned (d + k, Ops::get (s + k));
        for (; n >= 16; n -= 16, s += 16, d += 16)
            Ops::putAligned (d, Ops::get (s));
    }
    for (; n > 0; --n)
        *d++ = *s++;
}
