// Straight-line scalar kernels of the smallest transforms, written once: the real kernels of
// orders 3 to 5 (classes 0 and 1 run the same operations) and the complex-DFT templates behind
// the complex kernels. Included inside the class namespace. Every kernel reads its whole input
// before it writes, so dst may equal src.

namespace
{
struct Cpx
{
    float re;
    float im;
};

Cpx operator+ (Cpx a, Cpx b) noexcept { return { a.re + b.re, a.im + b.im }; }
Cpx operator- (Cpx a, Cpx b) noexcept { return { a.re - b.re, a.im - b.im }; }

/** cos and sin of 2 pi j / 64, j = 0 .. 63, from the float roundings of the octant values. */
struct SmallTwiddles
{
    float c[64];
    float s[64];
};

constexpr float sqrtHalf = 0.70710677f;
constexpr float cosPi8 = 0.9238795f;
constexpr float sinPi8 = 0.38268343f;
constexpr float cosPi16 = 0.98078525f;
constexpr float sinPi16 = 0.19509032f;
constexpr float cos3Pi16 = 0.8314696f;
constexpr float sin3Pi16 = 0.55557024f;
constexpr float cosPi32 = 0.9951847f;
constexpr float sinPi32 = 0.09801714f;
constexpr float cos3Pi32 = 0.95694035f;
constexpr float sin3Pi32 = 0.29028466f;
constexpr float cos5Pi32 = 0.8819213f;
constexpr float sin5Pi32 = 0.47139674f;
constexpr float cos7Pi32 = 0.77301043f;
constexpr float sin7Pi32 = 0.6343933f;

constexpr SmallTwiddles makeSmallTwiddles() noexcept
{
    SmallTwiddles t {};
    const float octantCos[9] = { 1.0f, cosPi32, cosPi16, cos3Pi32, cosPi8, cos5Pi32, cos3Pi16, cos7Pi32, sqrtHalf };
    const float octantSin[9] = { 0.0f, sinPi32, sinPi16, sin3Pi32, sinPi8, sin5Pi32, sin3Pi16, sin7Pi32, sqrtHalf };
    float quadrantCos[16] = {};
    float quadrantSin[16] = {};
    for (int j = 0; j < 16; ++j)
    {
        quadrantCos[j] = j <= 8 ? octantCos[j] : octantSin[16 - j];
        quadrantSin[j] = j <= 8 ? octantSin[j] : octantCos[16 - j];
    }
    for (int j = 0; j < 64; ++j)
    {
        const int r = j % 16;
        switch (j / 16)
        {
            // clang-format off
            case 0: t.c[j] = quadrantCos[r]; t.s[j] = quadrantSin[r]; break;
            case 1: t.c[j] = -quadrantSin[r]; t.s[j] = quadrantCos[r]; break;
            case 2: t.c[j] = -quadrantCos[r]; t.s[j] = -quadrantSin[r]; break;
            default: t.c[j] = quadrantSin[r]; t.s[j] = -quadrantCos[r]; break;
            // clang-format on
        }
    }
    return t;
}

constexpr SmallTwiddles smallTwiddles = makeSmallTwiddles();

/** z times W_length^(+-k) (length up to 64): forward e^(-2 pi i k / length), inverse its conjugate. */
template <bool inverse>
Cpx rotate (Cpx z, int k, int length) noexcept
{
    const int j = ((k % length) * (64 / length)) & 63;
    if (j == 0)
        return z;
    const float c = smallTwiddles.c[j];
    const float s = smallTwiddles.s[j];
    if (inverse)
        return { z.re * c - z.im * s, z.im * c + z.re * s };
    return { z.re * c + z.im * s, z.im * c - z.re * s };
}

/** Multiplication by -i (forward) or +i (inverse). */
template <bool inverse>
Cpx quarterTurn (Cpx v) noexcept
{
    if (inverse)
        return { -v.im, v.re };
    return { v.im, -v.re };
}

Cpx scaled (Cpx v, float scale) noexcept { return { v.re * scale, v.im * scale }; }

/** Radix-4 butterfly of natural-order inputs; the first-stage sums and differences carry the scale. */
template <bool inverse, bool withScale>
void butterfly4 (Cpx a0, Cpx a1, Cpx a2, Cpx a3, Cpx* out, int stride, float scale) noexcept
{
    Cpx s = a0 + a2;
    Cpx t = a0 - a2;
    Cpx u = a1 + a3;
    Cpx v = a1 - a3;
    if (withScale)
    {
        s = scaled (s, scale);
        t = scaled (t, scale);
        u = scaled (u, scale);
        v = scaled (v, scale);
    }
    out[0] = s + u;
    out[stride] = t + quarterTurn<inverse> (v);
    out[2 * stride] = s - u;
    out[3 * stride] = t - quarterTurn<inverse> (v);
}

/** Complex DFT of `points` values (1 .. 64) in natural order, from in to out (distinct arrays). */
template <int points, bool inverse, bool withScale>
void complexDft (const Cpx* in, Cpx* out, float scale) noexcept
{
    if constexpr (points == 1)
    {
        out[0] = withScale ? scaled (in[0], scale) : in[0];
    }
    else if constexpr (points == 2)
    {
        Cpx sum = in[0] + in[1];
        Cpx difference = in[0] - in[1];
        out[0] = withScale ? scaled (sum, scale) : sum;
        out[1] = withScale ? scaled (difference, scale) : difference;
    }
    else if constexpr (points == 4)
    {
        butterfly4<inverse, withScale> (in[0], in[1], in[2], in[3], out, 1, scale);
    }
    else
    {
        // points = 4 x columns: radix-4 transforms down the columns, twiddles, then row transforms.
        constexpr int columns = points / 4;
        Cpx stage[points];
        for (int n = 0; n < columns; ++n)
        {
            Cpx y[4];
            butterfly4<inverse, withScale> (in[n], in[n + columns], in[n + 2 * columns], in[n + 3 * columns], y, 1,
                                            scale);
            for (int k = 0; k < 4; ++k)
                stage[k * columns + n] = rotate<inverse> (y[k], n * k, points);
        }
        for (int k = 0; k < 4; ++k)
        {
            Cpx row[columns];
            complexDft<columns, inverse, false> (stage + k * columns, row, 1.0f);
            for (int q = 0; q < columns; ++q)
                out[k + 4 * q] = row[q];
        }
    }
}

template <int points, bool inverse, bool withScale>
void complexKernel (const float* src, float* dst, float scale) noexcept
{
    Cpx in[points];
    Cpx out[points];
    for (int i = 0; i < points; ++i)
        in[i] = { src[2 * i], src[2 * i + 1] };
    complexDft<points, inverse, withScale> (in, out, scale);
    for (int i = 0; i < points; ++i)
    {
        dst[2 * i] = out[i].re;
        dst[2 * i + 1] = out[i].im;
    }
}

/** Real forward DFT of n samples to the packed spectrum, radix-2 decimation in frequency. */
template <int n, bool withScale>
void realForward (const float* x, float* packed, float scale) noexcept
{
    if constexpr (n == 4)
    {
        float e0 = x[0] + x[2];
        float e1 = x[1] + x[3];
        float d0 = x[0] - x[2];
        float d1 = x[3] - x[1];
        if (withScale)
        {
            e0 *= scale;
            e1 *= scale;
            d0 *= scale;
            d1 *= scale;
        }
        packed[0] = e0 + e1;
        packed[1] = e0 - e1;
        packed[2] = d0;
        packed[3] = d1;
    }
    else
    {
        constexpr int half = n / 2;
        constexpr int quarter = n / 4;
        float sums[half];
        float differences[half];
        for (int i = 0; i < half; ++i)
        {
            sums[i] = x[i] + x[i + half];
            differences[i] = x[i] - x[i + half];
            if (withScale)
            {
                sums[i] *= scale;
                differences[i] *= scale;
            }
        }

        // Even bins X(2k): the half-length transform of the sums.
        float even[half];
        realForward<half, false> (sums, even, 1.0f);
        packed[0] = even[0];
        packed[1] = even[1];
        for (int k = 1; k < quarter; ++k)
        {
            packed[4 * k] = even[2 * k];
            packed[4 * k + 1] = even[2 * k + 1];
        }

        // Odd bins: u(i) = W_n^i (d(i) - i d(i + n/4)); X(4l+1) = U(l), X(4l+3) = conj U(n/4-1-l).
        Cpx u[quarter];
        for (int i = 0; i < quarter; ++i)
        {
            const Cpx z { differences[i], -differences[i + quarter] };
            u[i] = rotate<false> (z, i, n);
        }
        Cpx odd[quarter];
        complexDft<quarter, false, false> (u, odd, 1.0f);
        for (int l = 0; l < n / 8; ++l)
        {
            packed[2 * (4 * l + 1)] = odd[l].re;
            packed[2 * (4 * l + 1) + 1] = odd[l].im;
            packed[2 * (4 * l + 3)] = odd[quarter - 1 - l].re;
            packed[2 * (4 * l + 3) + 1] = -odd[quarter - 1 - l].im;
        }
    }
}

/** Real inverse (unscaled, exponent +) of a packed spectrum to n samples. */
template <int n, bool withScale>
void realInverse (const float* packed, float* x, float scale) noexcept
{
    if constexpr (n == 4)
    {
        float e0 = packed[0] + packed[1];
        float e1 = packed[0] - packed[1];
        float r2 = packed[2] + packed[2];
        float i2 = packed[3] + packed[3];
        if (withScale)
        {
            e0 *= scale;
            e1 *= scale;
            r2 *= scale;
            i2 *= scale;
        }
        x[0] = e0 + r2;
        x[1] = e1 - i2;
        x[2] = e0 - r2;
        x[3] = e1 + i2;
    }
    else
    {
        constexpr int half = n / 2;
        constexpr int quarter = n / 4;

        float evenPacked[half];
        evenPacked[0] = packed[0];
        evenPacked[1] = packed[1];
        for (int k = 1; k < quarter; ++k)
        {
            evenPacked[2 * k] = packed[4 * k];
            evenPacked[2 * k + 1] = packed[4 * k + 1];
        }
        float even[half];
        realInverse<half, false> (evenPacked, even, 1.0f);

        // The odd bins enter twice (themselves and their conjugates): doubled by self-addition.
        Cpx bins[quarter];
        for (int l = 0; l < n / 8; ++l)
        {
            const float re1 = packed[2 * (4 * l + 1)];
            const float im1 = packed[2 * (4 * l + 1) + 1];
            const float re3 = packed[2 * (4 * l + 3)];
            const float im3 = packed[2 * (4 * l + 3) + 1];
            bins[l] = { re1 + re1, im1 + im1 };
            bins[quarter - 1 - l] = { re3 + re3, -(im3 + im3) };
        }
        Cpx u[quarter];
        complexDft<quarter, true, false> (bins, u, 1.0f);

        float odd[half];
        for (int i = 0; i < quarter; ++i)
        {
            const Cpx w = rotate<true> (u[i], i, n);
            odd[i] = w.re;
            odd[i + quarter] = -w.im;
        }
        for (int i = 0; i < half; ++i)
        {
            float e = even[i];
            float o = odd[i];
            if (withScale)
            {
                e *= scale;
                o *= scale;
            }
            x[i] = e + o;
            x[i + half] = e - o;
        }
    }
}

template <int n, bool withScale>
void realForwardKernel (const float* src, float* dst, float scale) noexcept
{
    float in[n];
    float out[n];
    for (int i = 0; i < n; ++i)
        in[i] = src[i];
    realForward<n, withScale> (in, out, scale);
    for (int i = 0; i < n; ++i)
        dst[i] = out[i];
}

template <int n, bool withScale>
void realInverseKernel (const float* src, float* dst, float scale) noexcept
{
    float in[n];
    float out[n];
    for (int i = 0; i < n; ++i)
        in[i] = src[i];
    realInverse<n, withScale> (in, out, scale);
    for (int i = 0; i < n; ++i)
        dst[i] = out[i];
}
} // namespace

void realFftSmallForward3 (const float* src, float* dst) noexcept { realForwardKernel<8, false> (src, dst, 1.0f); }
void realFftSmallForward4 (const float* src, float* dst) noexcept { realForwardKernel<16, false> (src, dst, 1.0f); }
void realFftSmallForward5 (const float* src, float* dst) noexcept { realForwardKernel<32, false> (src, dst, 1.0f); }
void realFftSmallInverse3 (const float* src, float* dst) noexcept { realInverseKernel<8, false> (src, dst, 1.0f); }
void realFftSmallInverse4 (const float* src, float* dst) noexcept { realInverseKernel<16, false> (src, dst, 1.0f); }
void realFftSmallInverse5 (const float* src, float* dst) noexcept { realInverseKernel<32, false> (src, dst, 1.0f); }
void realFftSmallForwardScaled3 (const float* src, float* dst, float scale) noexcept { realForwardKernel<8, true> (src, dst, scale); }
void realFftSmallForwardScaled4 (const float* src, float* dst, float scale) noexcept { realForwardKernel<16, true> (src, dst, scale); }
void realFftSmallForwardScaled5 (const float* src, float* dst, float scale) noexcept { realForwardKernel<32, true> (src, dst, scale); }
void realFftSmallInverseScaled3 (const float* src, float* dst, float scale) noexcept { realInverseKernel<8, true> (src, dst, scale); }
void realFftSmallInverseScaled4 (const float* src, float* dst, float scale) noexcept { realInverseKernel<16, true> (src, dst, scale); }
void realFftSmallInverseScaled5 (const float* src, float* dst, float scale) noexcept { realInverseKernel<32, true> (src, dst, scale); }
