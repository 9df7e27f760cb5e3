// Class-0 complex FFT core: radix passes over bit-reversed data, in place, scalar single
// precision, and the class's scaling step. Included inside the class-0 namespace.

namespace
{
struct Point
{
    float re;
    float im;
};

Point load (const float* data, int index) noexcept { return { data[2 * index], data[2 * index + 1] }; }

void store (float* data, int index, Point p) noexcept
{
    data[2 * index] = p.re;
    data[2 * index + 1] = p.im;
}

Point plus (Point a, Point b) noexcept { return { a.re + b.re, a.im + b.im }; }
Point minus (Point a, Point b) noexcept { return { a.re - b.re, a.im - b.im }; }

template <bool inverse>
Point turn (Point v) noexcept
{
    if (inverse)
        return { -v.im, v.re };
    return { v.im, -v.re };
}

/** z times the table value (wr, wi), or times its conjugate in the inverse. */
template <bool inverse>
Point times (Point z, float wr, float wi) noexcept
{
    if (inverse)
        return { z.re * wr + z.im * wi, z.im * wr - z.re * wi };
    return { z.re * wr - z.im * wi, z.re * wi + z.im * wr };
}

template <bool inverse>
inline __attribute__ ((always_inline)) void radix4Combine (float* data, int i0, int i1, int i2, int i3, Point a, Point b, Point c, Point d) noexcept
{
    const Point s = plus (a, b);
    const Point t = minus (a, b);
    const Point u = plus (c, d);
    const Point v = minus (c, d);
    store (data, i0, plus (s, u));
    store (data, i1, plus (t, turn<inverse> (v)));
    store (data, i2, minus (s, u));
    store (data, i3, minus (t, turn<inverse> (v)));
}

template <bool inverse>
void passA (float* data, int points) noexcept
{
    for (int g = 0; g < points; g += 4)
        radix4Combine<inverse> (data, g, g + 1, g + 2, g + 3, load (data, g), load (data, g + 1), load (data, g + 2),
                                load (data, g + 3));
}

template <bool inverse>
void passB (float* data, int points, const float* twiddles) noexcept
{
    const float h = twiddles[3 * points / 4];
    const float g = twiddles[3 * points / 4 + 1];
    for (int base = 0; base < points; base += 8)
    {
        for (int k = 0; k < 4; ++k)
        {
            const Point z = load (data, base + k + 4);
            Point p = z;
            if (k == 1)
                p = inverse ? Point { h * (z.re - z.im), h * (z.re + z.im) } : Point { h * (z.re + z.im), h * (z.im - z.re) };
            else if (k == 2)
                p = turn<inverse> (z);
            else if (k == 3)
                p = inverse ? Point { g * (z.re + z.im), g * (z.im - z.re) } : Point { g * (z.re - z.im), g * (z.re + z.im) };
            const Point a = load (data, base + k);
            store (data, base + k, plus (a, p));
            store (data, base + k + 4, minus (a, p));
        }
    }
}

template <bool inverse>
void passWithTwiddles (float* data, int points, int length, const float* twiddles) noexcept
{
    const int quarter = length / 4;
    const int stride = 6 * (points / length);
    for (int base = 0; base < points; base += length)
    {
        radix4Combine<inverse> (data, base, base + quarter, base + 2 * quarter, base + 3 * quarter, load (data, base),
                                load (data, base + quarter), load (data, base + 2 * quarter),
                                load (data, base + 3 * quarter));
        const float* w = twiddles + stride;
        for (int j = 1; j < quarter; ++j, w += stride)
        {
            const int i0 = base + j;
            const int i1 = i0 + quarter;
            const int i2 = i1 + quarter;
            const int i3 = i2 + quarter;
            const Point b = times<inverse> (load (data, i1), w[2], w[3]);
            const Point c = times<inverse> (load (data, i2), w[0], w[1]);
            const Point d = times<inverse> (load (data, i3), w[4], w[5]);
            radix4Combine<inverse> (data, i0, i1, i2, i3, load (data, i0), b, c, d);
        }
    }
}

template <bool inverse>
void runPasses (float* data, int points, const float* twiddles) noexcept
{
    passA<inverse> (data, points);
    int log2Points = 0;
    while ((1 << log2Points) < points)
        ++log2Points;
    int length = 16;
    if ((log2Points & 1) != 0)
    {
        passB<inverse> (data, points, twiddles);
        length = 32;
    }
    for (; length <= points; length *= 4)
        passWithTwiddles<inverse> (data, points, length, twiddles);
}
} // namespace

void complexFftForwardPasses (float* data, int complexPoints, const float* twiddles) noexcept
{
    runPasses<false> (data, complexPoints, twiddles);
}

void complexFftInversePasses (float* data, int complexPoints, const float* twiddles) noexcept
{
    runPasses<true> (data, complexPoints, twiddles);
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

    std::int32_t i = 0;
    if ((reinterpret_cast<std::uintptr_t> (data) & 3) == 0)
    {
        const std::int32_t lead = static_cast<std::int32_t> (((16 - (reinterpret_cast<std::uintptr_t> (data) & 15)) & 15) / 4);
        if (count - lead >= 8)
        {
            for (; i < lead; ++i)
                data[i] *= factor;
            const __m128 f = _mm_set1_ps (factor);
            for (; i + 8 <= count; i += 8)
            {
                _mm_store_ps (data + i, _mm_mul_ps (_mm_load_ps (data + i), f));
                _mm_store_ps (data + i + 4, _mm_mul_ps (_mm_load_ps (data + i + 4), f));
            }
        }
    }
    for (; i < count; ++i)
        data[i] *= factor;
    return ok;
}
