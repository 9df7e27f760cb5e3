// Small-order kernels of classes 2-4, one code for the three: forward and inverse real kernels of
// orders 3 to 5 and complex kernels of orders 2 to 5, in single precision with the groupings
// written (every sum rounds; nothing is fused or re-associated); the complex kernels of orders 4
// and 5 run two values per 128-bit register (SSE3). Every kernel reads all of its input before it
// writes, so dst may equal src. Included inside the class namespace after Ops128.inl.

namespace
{
struct SmallCpx
{
    float re;
    float im;
};

SmallCpx operator+ (SmallCpx a, SmallCpx b) noexcept { return { a.re + b.re, a.im + b.im }; }
SmallCpx operator- (SmallCpx a, SmallCpx b) noexcept { return { a.re - b.re, a.im - b.im }; }

/** B - i D and B + i D, one addition or subtraction per component. */
SmallCpx minusITimes (SmallCpx b, SmallCpx d) noexcept { return { b.re + d.im, b.im - d.re }; }
SmallCpx plusITimes (SmallCpx b, SmallCpx d) noexcept { return { b.re - d.im, b.im + d.re }; }

SmallCpx scaled (SmallCpx v, float s) noexcept { return { v.re * s, v.im * s }; }

// Constants: the floats nearest to cos and sin of multiples of pi/16.
constexpr float c4 = 0.70710677f;
constexpr float c8 = 0.9238795f;
constexpr float s8 = 0.38268343f;

/** y w^e with w^e = c + i s (the inverse sign), as (a c - b s, a s + b c). */
SmallCpx inverseTwiddle (SmallCpx y, float c, float s) noexcept { return { y.re * c - y.im * s, y.re * s + y.im * c }; }

SmallCpx load (const float* p, int k) noexcept { return { p[2 * k], p[2 * k + 1] }; }
void store (float* p, int k, SmallCpx v) noexcept
{
    p[2 * k] = v.re;
    p[2 * k + 1] = v.im;
}

template <bool withScale>
void forward3 (const float* x, float* X, float s) noexcept
{
    float a[4], b[4];
    for (int k = 0; k < 4; ++k)
    {
        a[k] = x[k] + x[k + 4];
        b[k] = x[k] - x[k + 4];
        if (withScale)
        {
            a[k] = a[k] * s;
            b[k] = b[k] * s;
        }
    }
    const float p = a[0] + a[2], q = a[1] + a[3];
    const float t = (b[1] - b[3]) * c4, u = (b[1] + b[3]) * (-c4);
    const float out[8] = { p + q, p - q, b[0] + t, u - b[2], a[0] - a[2], 0.0f - (a[1] - a[3]), b[0] - t, b[2] + u };
    for (int i = 0; i < 8; ++i)
        X[i] = out[i];
}

template <bool withScale>
void forward4 (const float* x, float* X, float s) noexcept
{
    float a[8], b[8];
    for (int k = 0; k < 8; ++k)
    {
        a[k] = x[k] + x[k + 8];
        b[k] = k < 4 ? x[k] - x[k + 8] : x[k + 8] - x[k];
        if (withScale)
        {
            a[k] = a[k] * s;
            b[k] = b[k] * s;
        }
    }
    const float p0 = a[0] + a[4], p1 = a[2] + a[6], p2 = a[1] + a[5], p3 = a[3] + a[7];
    const float q0 = a[0] - a[4], q1 = a[2] - a[6];
    const float e = (a[1] - a[5]) * c4, m = (a[3] - a[7]) * (-c4);
    const float f = (b[2] + b[6]) * c4, r = (b[6] - b[2]) * c4;
    const float g = c8 * b[1] + s8 * b[5], h = s8 * b[3] + c8 * b[7];
    const float i = c8 * b[5] - s8 * b[1], j = s8 * b[7] - c8 * b[3];
    float out[16];
    out[0] = (p0 + p1) + (p2 + p3);
    out[1] = (p0 + p1) - (p2 + p3);
    out[8] = p0 - p1;
    out[9] = p3 - p2;
    out[4] = (e + m) + q0;
    out[5] = (m - e) - q1;
    out[12] = q0 - (e + m);
    out[13] = (m - e) + q1;
    out[2] = (b[0] + f) + (g + h);
    out[3] = (b[4] + r) + (i + j);
    out[6] = (b[0] - f) - (i - j);
    out[7] = (h - g) - (b[4] - r);
    out[10] = (b[0] - f) + (i - j);
    out[11] = (h - g) + (b[4] - r);
    out[14] = (b[0] + f) - (g + h);
    out[15] = (i + j) - (b[4] + r);
    for (int k = 0; k < 16; ++k)
        X[k] = out[k];
}

template <bool inverse, bool withScale>
void complex2 (const float* src, float* dst, float s) noexcept
{
    const SmallCpx z0 = load (src, 0), z1 = load (src, 1), z2 = load (src, 2), z3 = load (src, 3);
    const SmallCpx a = z0 + z2, b = z0 - z2, c = z1 + z3, d = z1 - z3;
    SmallCpx y[4] = { a + c, inverse ? plusITimes (b, d) : minusITimes (b, d), a - c,
                      inverse ? minusITimes (b, d) : plusITimes (b, d) };
    for (int k = 0; k < 4; ++k)
        store (dst, k, withScale ? scaled (y[k], s) : y[k]);
}

template <bool withScale>
void forwardComplex3 (const float* src, float* dst, float scale) noexcept
{
    SmallCpx a[4], b[4];
    for (int k = 0; k < 4; ++k)
    {
        a[k] = load (src, k) + load (src, k + 4);
        b[k] = load (src, k) - load (src, k + 4);
    }
    SmallCpx z[8];
    z[0] = (a[0] + a[2]) + (a[1] + a[3]);
    z[4] = (a[0] + a[2]) - (a[1] + a[3]);
    const SmallCpx d = a[0] - a[2], e = a[1] - a[3];
    z[2] = minusITimes (d, e);
    z[6] = plusITimes (d, e);
    const SmallCpx p = minusITimes (b[0], b[2]), pp = plusITimes (b[0], b[2]);
    const SmallCpx q = minusITimes (b[1], b[3]), qq = plusITimes (b[1], b[3]);
    const SmallCpx u { (q.re + q.im) * c4, (q.im - q.re) * c4 };
    const SmallCpx w { (qq.re - qq.im) * (-c4), (qq.im + qq.re) * (-c4) };
    z[1] = p + u;
    z[5] = p - u;
    z[3] = pp + w;
    z[7] = pp - w;
    for (int k = 0; k < 8; ++k)
        store (dst, k, withScale ? scaled (z[k], scale) : z[k]);
}

/** Inverse 8 points: a radix-4 step of length 8 over z[k], z[k+2], z[k+4], z[k+6], k = 0, 1. */
template <bool withScale>
void inverseComplex3 (const float* src, float* dst, float scale) noexcept
{
    SmallCpx t[4][2];
    for (int k = 0; k < 2; ++k)
    {
        const SmallCpx a = load (src, k), b = load (src, k + 2), c = load (src, k + 4), d = load (src, k + 6);
        const SmallCpx s0 = a + c, s1 = a - c, s2 = b + d, s3 = b - d;
        const SmallCpx one = plusITimes (s1, s3), two = s0 - s2, three = minusITimes (s1, s3);
        t[0][k] = s0 + s2;
        if (k == 0)
        {
            t[1][0] = one;
            t[2][0] = two;
            t[3][0] = three;
        }
        else
        {
            t[1][1] = { (one.re - one.im) * c4, (one.re + one.im) * c4 };
            t[2][1] = { -two.im, two.re };
            t[3][1] = { (three.re + three.im) * (-c4), (three.re - three.im) * c4 };
        }
    }
    SmallCpx y[8];
    for (int j = 0; j < 4; ++j)
    {
        y[j] = t[j][0] + t[j][1];
        y[4 + j] = t[j][0] - t[j][1];
    }
    for (int k = 0; k < 8; ++k)
        store (dst, k, withScale ? scaled (y[k], scale) : y[k]);
}

template <bool withScale>
void inverse3 (const float* X, float* x, float scale) noexcept
{
    float e0 = X[0] + X[1], o0 = X[0] - X[1], r2 = X[4] + X[4], i2 = X[5] + X[5];
    float ap = X[2] + X[6], am = X[2] - X[6], bp = X[3] + X[7], bm = X[3] - X[7];
    if (withScale)
    {
        e0 = e0 * scale;
        o0 = o0 * scale;
        r2 = r2 * scale;
        i2 = i2 * scale;
        ap = ap * scale;
        am = am * scale;
        bp = bp * scale;
        bm = bm * scale;
    }
    constexpr float root2 = 1.4142135f;
    const float t0[4] = { e0 + r2, o0 - i2, e0 - r2, o0 + i2 };
    const float t1[4] = { ap + ap, (am - bp) * root2, -(bm + bm), (am + bp) * (-root2) };
    float out[8];
    for (int j = 0; j < 4; ++j)
    {
        out[j] = t0[j] + t1[j];
        out[4 + j] = t0[j] - t1[j];
    }
    for (int k = 0; k < 8; ++k)
        x[k] = out[k];
}

template <bool withScale>
void inverse4 (const float* X, float* x, float scale) noexcept
{
    const auto bin = [X] (int k) { return SmallCpx { X[2 * k], X[2 * k + 1] }; };
    float e0 = X[0] + X[1], o0 = X[0] - X[1], r4 = X[8] + X[8], i4 = X[9] + X[9];
    SmallCpx a[4], b[4];
    for (int k = 1; k <= 3; ++k)
    {
        const SmallCpx p = bin (k), q = bin (8 - k);
        a[k] = { p.re + q.re, p.im - q.im };
        b[k] = { p.re - q.re, p.im + q.im };
    }
    if (withScale)
    {
        e0 = e0 * scale;
        o0 = o0 * scale;
        r4 = r4 * scale;
        i4 = i4 * scale;
        for (int k = 1; k <= 3; ++k)
        {
            a[k] = scaled (a[k], scale);
            b[k] = scaled (b[k], scale);
        }
    }
    constexpr float root2 = 1.4142135f;
    const float t0[4] = { e0 + r4, o0 - i4, e0 - r4, o0 + i4 };
    const float t2[4] = { a[2].re + a[2].re, (b[2].re - b[2].im) * root2, -(a[2].im + a[2].im), (b[2].re + b[2].im) * (-root2) };
    const SmallCpx g { a[1].re - a[3].re, a[1].im + a[3].im };
    const SmallCpx p { b[1].re - b[3].im, b[1].im - b[3].re };
    const SmallCpx q { b[1].re + b[3].im, b[1].im + b[3].re };
    // clang-format off
    const SmallCpx t1[4] = { { a[1].re + a[3].re, a[1].im - a[3].im }, inverseTwiddle (p, c8, s8),
                             { (g.re - g.im) * c4, (g.re + g.im) * c4 }, inverseTwiddle (q, s8, c8) };
    // clang-format on
    float out[16];
    for (int j = 0; j < 4; ++j)
    {
        const float sum = t0[j] + t2[j], difference = t0[j] - t2[j];
        const float re2 = t1[j].re + t1[j].re, im2 = t1[j].im + t1[j].im;
        out[j] = sum + re2;
        out[8 + j] = sum - re2;
        out[4 + j] = difference - im2;
        out[12 + j] = difference + im2;
    }
    for (int k = 0; k < 16; ++k)
        x[k] = out[k];
}
constexpr float c16 = 0.98078525f;
constexpr float s16 = 0.19509032f;
constexpr float c316 = 0.8314696f;
constexpr float s316 = 0.55557024f;

/** cos and sin of e pi / 16 for e = 0 .. 21, from the constants with their signs. */
struct SixteenthTurn
{
    float c;
    float s;
};

SixteenthTurn sixteenthTurn (int e) noexcept
{
    // clang-format off
    static const SixteenthTurn firstQuadrant[9] = { { 1.0f, 0.0f }, { c16, s16 }, { c8, s8 }, { c316, s316 }, { c4, c4 },
                                                    { s316, c316 }, { s8, c8 }, { s16, c16 }, { 0.0f, 1.0f } };
    // clang-format on
    if (e <= 8)
        return firstQuadrant[e];
    if (e <= 16)
        return { -firstQuadrant[16 - e].c, firstQuadrant[16 - e].s };
    return { -firstQuadrant[e - 16].c, -firstQuadrant[e - 16].s };
}

// The complex kernels of orders 4 and 5 hold two complex values in each 128-bit register, lanes
// (Re z, Im z, Re z', Im z'). Every lane forms its value with the same single-precision operations
// in the same grouping as a scalar kernel would: a subtraction stays a subtraction (addsub), a
// product by -s is one by the constant -s, and values left unturned are taken from the unturned
// register rather than multiplied by 1.
using Pair = Ops128::V;

Pair exchangeParts (Pair v) noexcept { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1)); }

/** The first value of a beside the second value of b. */
Pair firstOfSecondOf (Pair a, Pair b) noexcept { return _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 2, 1, 0)); }

/** The first values of a and b, and their second values. */
Pair firstValues (Pair a, Pair b) noexcept { return _mm_movelh_ps (a, b); }
Pair secondValues (Pair a, Pair b) noexcept { return _mm_movehl_ps (b, a); }

/** B + i D = (Re B - Im D, Im B + Re D) and B - i D = (Re B + Im D, Im B - Re D) of both values. */
Pair plusITimesPair (Pair b, Pair d) noexcept { return _mm_addsub_ps (b, exchangeParts (d)); }
Pair minusITimesPair (Pair b, Pair d) noexcept { return exchangeParts (_mm_addsub_ps (exchangeParts (b), d)); }

/** i y = (-Im y, Re y) of both values; the negation is exact. */
Pair timesIPair (Pair y) noexcept { return _mm_xor_ps (exchangeParts (y), _mm_setr_ps (-0.0f, 0.0f, -0.0f, 0.0f)); }

/** Both values times W^e = c - i s: (Re y c + Im y s, Im y c + Re y (-s)), -s formed as 0 - s. */
Pair forwardTurnPair (Pair y, SixteenthTurn w0, SixteenthTurn w1) noexcept
{
    const Pair c = _mm_setr_ps (w0.c, w0.c, w1.c, w1.c);
    const Pair s = _mm_setr_ps (w0.s, 0.0f - w0.s, w1.s, 0.0f - w1.s);
    return Ops128::add (Ops128::mul (y, c), Ops128::mul (exchangeParts (y), s));
}

/** Both values times w^e = c + i s: (Re y c - Im y s, Re y s + Im y c). */
Pair inverseTurnPair (Pair y, SixteenthTurn w0, SixteenthTurn w1) noexcept
{
    const Pair c = _mm_setr_ps (w0.c, w0.c, w1.c, w1.c);
    const Pair s = _mm_setr_ps (w0.s, w0.s, w1.s, w1.s);
    return _mm_addsub_ps (Ops128::mul (y, c), Ops128::mul (exchangeParts (y), s));
}

template <int pairs>
void loadPairs (const float* src, Pair* v) noexcept
{
    for (int j = 0; j < pairs; ++j)
        v[j] = Ops128::loadu (src + 4 * j);
}

/** Stores the values z and z + 1 held in v, multiplied by the scale where asked. */
template <bool withScale>
void storePair (float* dst, int z, Pair v, float scale) noexcept
{
    Ops128::storeu (dst + 2 * z, withScale ? Ops128::mul (v, Ops128::set1 (scale)) : v);
}

/** The forward first-stage butterfly of steps k and k + 1 on z_k, z_(k+L/4), z_(k+L/2), z_(k+3L/4). */
void forwardButterflyPair (Pair z0, Pair z1, Pair z2, Pair z3, Pair* y) noexcept
{
    const Pair a = Ops128::add (z0, z2), b = Ops128::sub (z0, z2);
    const Pair c = Ops128::add (z1, z3), d = Ops128::sub (z1, z3);
    y[0] = Ops128::add (a, c);
    y[1] = minusITimesPair (b, d);
    y[2] = Ops128::sub (a, c);
    y[3] = plusITimesPair (b, d);
}

/** The inverse radix-4 step of steps k and k + 1 on (a, b, c, d) = z_k, z_(k+L/4), z_(k+L/2),
    z_(k+3L/4), before its twiddles. */
void inverseButterflyPair (Pair a, Pair b, Pair c, Pair d, Pair* t) noexcept
{
    const Pair s0 = Ops128::add (a, c), s1 = Ops128::sub (a, c), s2 = Ops128::add (b, d), s3 = Ops128::sub (b, d);
    t[0] = Ops128::add (s0, s2);
    t[1] = plusITimesPair (s1, s3);
    t[2] = Ops128::sub (s0, s2);
    t[3] = minusITimesPair (s1, s3);
}

/** Output q of the first-stage steps 2p and 2p + 1 times W_L^(kq), eStep 32nds of a turn per unit
    of kq (2 for L = 16, 1 for L = 32). Step 0 stays unturned; step 1 is turned for every q (by
    exactly 1 at q = 0); the others for q >= 1. */
Pair forwardTurnedPair (Pair y, int p, int q, int eStep) noexcept
{
    if (p == 0)
        return firstOfSecondOf (y, forwardTurnPair (y, sixteenthTurn (0), sixteenthTurn (eStep * q)));
    return q == 0 ? y : forwardTurnPair (y, sixteenthTurn (eStep * 2 * p * q), sixteenthTurn (eStep * (2 * p + 1) * q));
}

template <bool withScale>
void forwardComplex4 (const float* src, float* dst, float scale) noexcept
{
    Pair v[8];
    loadPairs<8> (src, v);
    // t[p][q] holds T_{2p,q} and T_{2p+1,q}.
    Pair t[2][4];
    for (int p = 0; p < 2; ++p)
    {
        Pair y[4];
        forwardButterflyPair (v[p], v[p + 2], v[p + 4], v[p + 6], y);
        for (int q = 0; q < 4; ++q)
            t[p][q] = forwardTurnedPair (y[q], p, q, 2);
    }
    Pair sums[4], differences[4];
    for (int q = 0; q < 4; ++q)
    {
        // (A', C') and (B', D') of column q.
        sums[q] = Ops128::add (t[0][q], t[1][q]);
        differences[q] = Ops128::sub (t[0][q], t[1][q]);
        if (withScale)
        {
            sums[q] = Ops128::mul (sums[q], Ops128::set1 (scale));
            differences[q] = Ops128::mul (differences[q], Ops128::set1 (scale));
        }
    }
    for (int q = 0; q < 4; q += 2)
    {
        const Pair a = firstValues (sums[q], sums[q + 1]), c = secondValues (sums[q], sums[q + 1]);
        const Pair b = firstValues (differences[q], differences[q + 1]), d = secondValues (differences[q], differences[q + 1]);
        Ops128::storeu (dst + 2 * q, Ops128::add (a, c));
        Ops128::storeu (dst + 2 * (q + 4), minusITimesPair (b, d));
        Ops128::storeu (dst + 2 * (q + 8), Ops128::sub (a, c));
        Ops128::storeu (dst + 2 * (q + 12), plusITimesPair (b, d));
    }
}

template <bool withScale>
void inverseComplex4 (const float* src, float* dst, float scale) noexcept
{
    Pair v[8];
    loadPairs<8> (src, v);
    // t[j][p] holds column j's values 2p and 2p + 1, turned by w16^(jk).
    Pair t[4][2];
    for (int p = 0; p < 2; ++p)
    {
        Pair unturned[4];
        inverseButterflyPair (v[p], v[p + 2], v[p + 4], v[p + 6], unturned);
        t[0][p] = unturned[0];
        for (int j = 1; j < 4; ++j)
        {
            const Pair u = unturned[j];
            if (p == 0)
                t[j][0] = firstOfSecondOf (u, inverseTurnPair (u, sixteenthTurn (0), sixteenthTurn (2 * j)));
            else if (j == 2)
                t[j][1] = firstOfSecondOf (timesIPair (u), inverseTurnPair (u, sixteenthTurn (0), sixteenthTurn (12)));
            else
                t[j][1] = inverseTurnPair (u, sixteenthTurn (4 * j), sixteenthTurn (6 * j));
        }
    }
    Pair sums[4], differences[4];
    for (int j = 0; j < 4; ++j)
    {
        // (u0, u2) and (u1, u3) of column j.
        sums[j] = Ops128::add (t[j][0], t[j][1]);
        differences[j] = Ops128::sub (t[j][0], t[j][1]);
        if (withScale)
        {
            sums[j] = Ops128::mul (sums[j], Ops128::set1 (scale));
            differences[j] = Ops128::mul (differences[j], Ops128::set1 (scale));
        }
    }
    for (int j = 0; j < 4; j += 2)
    {
        const Pair u0 = firstValues (sums[j], sums[j + 1]), u2 = secondValues (sums[j], sums[j + 1]);
        const Pair u1 = firstValues (differences[j], differences[j + 1]), u3 = secondValues (differences[j], differences[j + 1]);
        Ops128::storeu (dst + 2 * j, Ops128::add (u0, u2));
        Ops128::storeu (dst + 2 * (j + 4), plusITimesPair (u1, u3));
        Ops128::storeu (dst + 2 * (j + 8), Ops128::sub (u0, u2));
        Ops128::storeu (dst + 2 * (j + 12), minusITimesPair (u1, u3));
    }
}

/** Columns q and q + 1 side by side: c[k] = (T_{k,q}, T_{k,q+1}) from t[p][q] = (T_{2p,q}, T_{2p+1,q}). */
void columnsOfPairs (const Pair (*t)[4], int q, Pair* c) noexcept
{
    for (int p = 0; p < 4; ++p)
    {
        c[2 * p] = firstValues (t[p][q], t[p][q + 1]);
        c[2 * p + 1] = secondValues (t[p][q], t[p][q + 1]);
    }
}

template <bool withScale>
void forwardComplex5 (const float* src, float* dst, float scale) noexcept
{
    Pair v[16];
    loadPairs<16> (src, v);
    Pair t[4][4];
    // Unrolled, so that every twiddle is a constant.
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p)
    {
        Pair y[4];
        forwardButterflyPair (v[p], v[p + 4], v[p + 8], v[p + 12], y);
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q)
            t[p][q] = forwardTurnedPair (y[q], p, q, 1);
    }
    for (int q = 0; q < 4; q += 2)
    {
        Pair c[8];
        columnsOfPairs (t, q, c);
        const Pair e0 = Ops128::add (c[0], c[4]), e1 = Ops128::add (c[1], c[5]), e2 = Ops128::add (c[6], c[2]), e3 = Ops128::add (c[7], c[3]);
        const Pair f0 = Ops128::sub (c[0], c[4]), f1 = Ops128::sub (c[1], c[5]), g2 = Ops128::sub (c[6], c[2]), g3 = Ops128::sub (c[7], c[3]);
        const Pair evens = Ops128::add (e0, e2), odds = Ops128::add (e3, e1);
        const Pair d = Ops128::sub (e0, e2), e = Ops128::sub (e3, e1);
        const Pair g = Ops128::mul (Ops128::set1 (c4), g3), f = Ops128::mul (Ops128::set1 (c4), f1);
        const Pair a = Ops128::add (g, f), b = Ops128::sub (g, f);
        const Pair upper = Ops128::add (f0, a), lower = Ops128::add (g2, b);
        const Pair upperDifference = Ops128::sub (f0, a), lowerDifference = Ops128::sub (b, g2);
        storePair<withScale> (dst, q, Ops128::add (evens, odds), scale);
        storePair<withScale> (dst, q + 4, plusITimesPair (upper, lower), scale);
        storePair<withScale> (dst, q + 8, plusITimesPair (d, e), scale);
        storePair<withScale> (dst, q + 12, plusITimesPair (upperDifference, lowerDifference), scale);
        storePair<withScale> (dst, q + 16, Ops128::sub (evens, odds), scale);
        storePair<withScale> (dst, q + 20, minusITimesPair (upperDifference, lowerDifference), scale);
        storePair<withScale> (dst, q + 24, minusITimesPair (d, e), scale);
        storePair<withScale> (dst, q + 28, minusITimesPair (upper, lower), scale);
    }
}

template <bool withScale>
void inverseComplex5 (const float* src, float* dst, float scale) noexcept
{
    Pair v[16];
    loadPairs<16> (src, v);
    // t[j][p] holds column j's values 2p and 2p + 1, turned by w32^(jk).
    Pair t[4][4];
    for (int p = 0; p < 4; ++p)
    {
        Pair unturned[4];
        inverseButterflyPair (v[p], v[p + 4], v[p + 8], v[p + 12], unturned);
        t[0][p] = unturned[0];
        for (int j = 1; j < 4; ++j)
        {
            const Pair u = unturned[j];
            if (p == 0)
                t[j][0] = firstOfSecondOf (u, inverseTurnPair (u, sixteenthTurn (0), sixteenthTurn (j)));
            else if (j == 2 && p == 2)
                t[j][p] = firstOfSecondOf (timesIPair (u), inverseTurnPair (u, sixteenthTurn (0), sixteenthTurn (10)));
            else
                t[j][p] = inverseTurnPair (u, sixteenthTurn (j * 2 * p), sixteenthTurn (j * (2 * p + 1)));
        }
    }
    for (int j = 0; j < 4; j += 2)
    {
        // c[k] = (t_j[k], t_{j+1}[k]): columns j and j + 1 side by side.
        Pair c[8];
        for (int p = 0; p < 4; ++p)
        {
            c[2 * p] = firstValues (t[j][p], t[j + 1][p]);
            c[2 * p + 1] = secondValues (t[j][p], t[j + 1][p]);
        }
        Pair sigma[4], delta[4];
        for (int k = 0; k < 4; ++k)
        {
            sigma[k] = Ops128::add (c[k], c[k + 4]);
            delta[k] = Ops128::sub (c[k], c[k + 4]);
        }
        const Pair evenSum = Ops128::add (sigma[0], sigma[2]), oddSum = Ops128::add (sigma[1], sigma[3]);
        const Pair evenDifference = Ops128::sub (sigma[0], sigma[2]), oddDifference = Ops128::sub (sigma[1], sigma[3]);
        const Pair c1 = Ops128::mul (Ops128::set1 (c4), delta[1]), c3 = Ops128::mul (Ops128::set1 (c4), delta[3]);
        const Pair dd = Ops128::sub (c1, c3), ss = Ops128::add (c1, c3);
        const Pair p0 = Ops128::add (delta[0], dd), pp = Ops128::sub (delta[0], dd);
        const Pair q0 = Ops128::add (delta[2], ss), r = Ops128::sub (ss, delta[2]);
        storePair<withScale> (dst, j, Ops128::add (evenSum, oddSum), scale);
        storePair<withScale> (dst, j + 4, plusITimesPair (p0, q0), scale);
        storePair<withScale> (dst, j + 8, plusITimesPair (evenDifference, oddDifference), scale);
        storePair<withScale> (dst, j + 12, plusITimesPair (pp, r), scale);
        storePair<withScale> (dst, j + 16, Ops128::sub (evenSum, oddSum), scale);
        storePair<withScale> (dst, j + 20, minusITimesPair (pp, r), scale);
        storePair<withScale> (dst, j + 24, minusITimesPair (evenDifference, oddDifference), scale);
        storePair<withScale> (dst, j + 28, minusITimesPair (p0, q0), scale);
    }
}
/** Real order 5 forward: the sums of the halves give the even bins through the 16-point real
    kernel, the differences turned by W_32^k the odd bins through the 16-point complex kernel. */
template <bool withScale>
void forward5 (const float* x, float* X, float s) noexcept
{
    float a[16];
    float turned[32];
    for (int k = 0; k < 16; ++k)
    {
        a[k] = x[k] + x[k + 16];
        float b = k < 8 ? x[k] - x[k + 16] : x[k + 16] - x[k];
        if (withScale)
        {
            a[k] = a[k] * s;
            b = b * s;
        }
        const float d = k < 8 ? b : -b;
        const auto w = sixteenthTurn (k);
        turned[2 * k] = d * w.c;
        turned[2 * k + 1] = d * (-w.s);
    }
    float even[16];
    float odd[32];
    forward4<false> (a, even, 1.0f);
    forwardComplex4<false> (turned, odd, 1.0f);
    float out[32];
    out[0] = even[0];
    out[1] = even[1];
    for (int j = 1; j < 8; ++j)
    {
        out[4 * j] = even[2 * j];
        out[4 * j + 1] = even[2 * j + 1];
    }
    for (int j = 0; j < 8; ++j)
    {
        out[4 * j + 2] = odd[2 * j];
        out[4 * j + 3] = odd[2 * j + 1];
    }
    for (int k = 0; k < 32; ++k)
        X[k] = out[k];
}

/** Real order 5 inverse: the even samples are the 16-point inverse of X(k) + X(k+16), the odd
    ones that of (X(k) - X(k+16)) w_32^k; both halves are conjugate-symmetric. */
template <bool withScale>
void inverse5 (const float* X, float* x, float scale) noexcept
{
    const auto bin = [X] (int k) { return SmallCpx { X[2 * k], X[2 * k + 1] }; };
    float evenSpectrum[16];
    float oddSpectrum[16];
    float e0 = X[0] + X[1], o0 = X[0] - X[1];
    float middleRe = X[16] + X[16], middleIm = X[17] + X[17];
    SmallCpx sums[8], differences[8];
    for (int k = 1; k < 8; ++k)
    {
        const SmallCpx p = bin (k), q = bin (16 - k);
        sums[k] = { p.re + q.re, p.im - q.im };
        differences[k] = { p.re - q.re, p.im + q.im };
    }
    if (withScale)
    {
        e0 = e0 * scale;
        o0 = o0 * scale;
        middleRe = middleRe * scale;
        middleIm = middleIm * scale;
        for (int k = 1; k < 8; ++k)
        {
            sums[k] = scaled (sums[k], scale);
            differences[k] = scaled (differences[k], scale);
        }
    }
    evenSpectrum[0] = e0;
    evenSpectrum[1] = middleRe;
    oddSpectrum[0] = o0;
    oddSpectrum[1] = -middleIm;
    for (int k = 1; k < 8; ++k)
    {
        const auto w = sixteenthTurn (k);
        const SmallCpx o = inverseTwiddle (differences[k], w.c, w.s);
        evenSpectrum[2 * k] = sums[k].re;
        evenSpectrum[2 * k + 1] = sums[k].im;
        oddSpectrum[2 * k] = o.re;
        oddSpectrum[2 * k + 1] = o.im;
    }
    float even[16];
    float odd[16];
    inverse4<false> (evenSpectrum, even, 1.0f);
    inverse4<false> (oddSpectrum, odd, 1.0f);
    for (int n = 0; n < 16; ++n)
    {
        x[2 * n] = even[n];
        x[2 * n + 1] = odd[n];
    }
}
} // namespace

void realFftSmallForward3 (const float* src, float* dst) noexcept { forward3<false> (src, dst, 1.0f); }
void realFftSmallForward4 (const float* src, float* dst) noexcept { forward4<false> (src, dst, 1.0f); }
void realFftSmallForwardScaled3 (const float* src, float* dst, float scale) noexcept { forward3<true> (src, dst, scale); }
void realFftSmallForwardScaled4 (const float* src, float* dst, float scale) noexcept { forward4<true> (src, dst, scale); }
void realFftSmallInverse3 (const float* src, float* dst) noexcept { inverse3<false> (src, dst, 1.0f); }
void realFftSmallInverse4 (const float* src, float* dst) noexcept { inverse4<false> (src, dst, 1.0f); }
void realFftSmallInverseScaled3 (const float* src, float* dst, float scale) noexcept { inverse3<true> (src, dst, scale); }
void realFftSmallInverseScaled4 (const float* src, float* dst, float scale) noexcept { inverse4<true> (src, dst, scale); }
void complexFftSmallForward2 (const float* src, float* dst) noexcept { complex2<false, false> (src, dst, 1.0f); }
void complexFftSmallInverse2 (const float* src, float* dst) noexcept { complex2<true, false> (src, dst, 1.0f); }
void complexFftSmallForwardScaled2 (const float* src, float* dst, float scale) noexcept { complex2<false, true> (src, dst, scale); }
void complexFftSmallInverseScaled2 (const float* src, float* dst, float scale) noexcept { complex2<true, true> (src, dst, scale); }
void complexFftSmallForward3 (const float* src, float* dst) noexcept { forwardComplex3<false> (src, dst, 1.0f); }
void complexFftSmallInverse3 (const float* src, float* dst) noexcept { inverseComplex3<false> (src, dst, 1.0f); }
void complexFftSmallForwardScaled3 (const float* src, float* dst, float scale) noexcept { forwardComplex3<true> (src, dst, scale); }
void complexFftSmallInverseScaled3 (const float* src, float* dst, float scale) noexcept { inverseComplex3<true> (src, dst, scale); }
void complexFftSmallForward4 (const float* src, float* dst) noexcept { forwardComplex4<false> (src, dst, 1.0f); }
void complexFftSmallInverse4 (const float* src, float* dst) noexcept { inverseComplex4<false> (src, dst, 1.0f); }
void complexFftSmallForwardScaled4 (const float* src, float* dst, float scale) noexcept { forwardComplex4<true> (src, dst, scale); }
void complexFftSmallInverseScaled4 (const float* src, float* dst, float scale) noexcept { inverseComplex4<true> (src, dst, scale); }
void complexFftSmallForward5 (const float* src, float* dst) noexcept { forwardComplex5<false> (src, dst, 1.0f); }
void complexFftSmallInverse5 (const float* src, float* dst) noexcept { inverseComplex5<false> (src, dst, 1.0f); }
void complexFftSmallForwardScaled5 (const float* src, float* dst, float scale) noexcept { forwardComplex5<true> (src, dst, scale); }
void complexFftSmallInverseScaled5 (const float* src, float* dst, float scale) noexcept { inverseComplex5<true> (src, dst, scale); }
void realFftSmallForward5 (const float* src, float* dst) noexcept { forward5<false> (src, dst, 1.0f); }
void realFftSmallForwardScaled5 (const float* src, float* dst, float scale) noexcept { forward5<true> (src, dst, scale); }
void realFftSmallInverse5 (const float* src, float* dst) noexcept { inverse5<false> (src, dst, 1.0f); }
void realFftSmallInverseScaled5 (const float* src, float* dst, float scale) noexcept { inverse5<true> (src, dst, scale); }
