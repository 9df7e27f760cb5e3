// Small-order kernels of classes 2-4, one code for the three: forward and inverse real kernels of
// orders 3 to 5 and complex kernels of orders 2 to 5, in single precision with the groupings
// written (every sum rounds; nothing is fused or re-associated). Every kernel reads all of its input before it writes, so
// dst may equal src. Included inside the class namespace.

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

/** y W^e with W^e = c - i s, as (Re y c + Im y s, Im y c + Re y (-s)); trivial factors multiply too. */
SmallCpx forwardTwiddle (SmallCpx y, float c, float s, float minusS) noexcept
{
    return { y.re * c + y.im * s, y.im * c + y.re * minusS };
}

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
void forwardComplex4 (const float* src, float* dst, float scale) noexcept
{
    // (c, s, -s) of W_16^(k q), indexed [k][q]; the factor 1 of k = 1, q = 0 is multiplied as (1, 0, +0).
    static const float factors[4][4][3] = {
        { { 1, 0, 0 }, { 1, 0, 0 }, { 1, 0, 0 }, { 1, 0, 0 } },
        { { 1.0f, 0.0f, 0.0f }, { c8, s8, -s8 }, { c4, c4, -c4 }, { s8, c8, -c8 } },
        { { 1, 0, 0 }, { c4, c4, -c4 }, { 0.0f, 1.0f, -1.0f }, { -c4, c4, -c4 } },
        { { 1, 0, 0 }, { s8, c8, -c8 }, { -c4, c4, -c4 }, { -c8, -s8, s8 } },
    };
    SmallCpx t[4][4];
    for (int k = 0; k < 4; ++k)
    {
        const SmallCpx a = load (src, k) + load (src, k + 8), b = load (src, k) - load (src, k + 8);
        const SmallCpx c = load (src, k + 4) + load (src, k + 12), d = load (src, k + 4) - load (src, k + 12);
        const SmallCpx y[4] = { a + c, minusITimes (b, d), a - c, plusITimes (b, d) };
        for (int q = 0; q < 4; ++q)
        {
            const bool twiddled = k == 1 || (k >= 2 && q >= 1);
            const float* f = factors[k][q];
            t[k][q] = twiddled ? forwardTwiddle (y[q], f[0], f[1], f[2]) : y[q];
        }
    }
    for (int q = 0; q < 4; ++q)
    {
        SmallCpx a = t[0][q] + t[2][q], b = t[0][q] - t[2][q], c = t[1][q] + t[3][q], d = t[1][q] - t[3][q];
        if (withScale)
        {
            a = scaled (a, scale);
            b = scaled (b, scale);
            c = scaled (c, scale);
            d = scaled (d, scale);
        }
        store (dst, q, a + c);
        store (dst, q + 4, minusITimes (b, d));
        store (dst, q + 8, a - c);
        store (dst, q + 12, plusITimes (b, d));
    }
}

template <bool withScale>
void inverseComplex4 (const float* src, float* dst, float scale) noexcept
{
    SmallCpx t[4][4];
    for (int k = 0; k < 4; ++k)
    {
        const SmallCpx a = load (src, k), b = load (src, k + 4), c = load (src, k + 8), d = load (src, k + 12);
        const SmallCpx s0 = a + c, s1 = a - c, s2 = b + d, s3 = b - d;
        t[0][k] = s0 + s2;
        t[1][k] = plusITimes (s1, s3);
        t[2][k] = s0 - s2;
        t[3][k] = minusITimes (s1, s3);
    }
    // w16^k, w16^2k, w16^3k; w16^4 = i is the exchange.
    t[1][1] = inverseTwiddle (t[1][1], c8, s8);
    t[1][2] = inverseTwiddle (t[1][2], c4, c4);
    t[1][3] = inverseTwiddle (t[1][3], s8, c8);
    t[2][1] = inverseTwiddle (t[2][1], c4, c4);
    t[2][2] = { -t[2][2].im, t[2][2].re };
    t[2][3] = inverseTwiddle (t[2][3], -c4, c4);
    t[3][1] = inverseTwiddle (t[3][1], s8, c8);
    t[3][2] = inverseTwiddle (t[3][2], -c4, c4);
    t[3][3] = inverseTwiddle (t[3][3], -c8, -s8);
    SmallCpx y[16];
    for (int j = 0; j < 4; ++j)
    {
        SmallCpx u0 = t[j][0] + t[j][2], u1 = t[j][0] - t[j][2], u2 = t[j][1] + t[j][3], u3 = t[j][1] - t[j][3];
        if (withScale)
        {
            u0 = scaled (u0, scale);
            u1 = scaled (u1, scale);
            u2 = scaled (u2, scale);
            u3 = scaled (u3, scale);
        }
        y[j] = u0 + u2;
        y[4 + j] = plusITimes (u1, u3);
        y[8 + j] = u0 - u2;
        y[12 + j] = minusITimes (u1, u3);
    }
    for (int k = 0; k < 16; ++k)
        store (dst, k, y[k]);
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
    const SmallCpx t1[4] = { { a[1].re + a[3].re, a[1].im - a[3].im }, inverseTwiddle (p, c8, s8),
                             { (g.re - g.im) * c4, (g.re + g.im) * c4 }, inverseTwiddle (q, s8, c8) };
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
    static const SixteenthTurn firstQuadrant[9] = { { 1.0f, 0.0f }, { c16, s16 }, { c8, s8 }, { c316, s316 }, { c4, c4 },
                                                    { s316, c316 }, { s8, c8 }, { s16, c16 }, { 0.0f, 1.0f } };
    if (e <= 8)
        return firstQuadrant[e];
    if (e <= 16)
        return { -firstQuadrant[16 - e].c, firstQuadrant[16 - e].s };
    return { -firstQuadrant[e - 16].c, -firstQuadrant[e - 16].s };
}

template <bool withScale>
void forwardComplex5 (const float* src, float* dst, float scale) noexcept
{
    SmallCpx t[8][4];
    for (int k = 0; k < 8; ++k)
    {
        const SmallCpx a = load (src, k) + load (src, k + 16), b = load (src, k) - load (src, k + 16);
        const SmallCpx c = load (src, k + 8) + load (src, k + 24), d = load (src, k + 8) - load (src, k + 24);
        const SmallCpx y[4] = { a + c, minusITimes (b, d), a - c, plusITimes (b, d) };
        for (int q = 0; q < 4; ++q)
        {
            // The factor 1 of k = 1, q = 0 and the factor -i of k = 4, q = 2 are multiplied too.
            const bool twiddled = k == 1 || (k >= 2 && q >= 1);
            const auto w = sixteenthTurn (k * q);
            t[k][q] = twiddled ? forwardTwiddle (y[q], w.c, w.s, 0.0f - w.s) : y[q];
        }
    }
    SmallCpx z[32];
    for (int q = 0; q < 4; ++q)
    {
        const SmallCpx e0 = t[0][q] + t[4][q], e1 = t[1][q] + t[5][q], e2 = t[6][q] + t[2][q], e3 = t[7][q] + t[3][q];
        const SmallCpx f0 = t[0][q] - t[4][q], f1 = t[1][q] - t[5][q], g2 = t[6][q] - t[2][q], g3 = t[7][q] - t[3][q];
        const SmallCpx d = e0 - e2, e = e3 - e1;
        const float g = c4 * g3.re, gi = c4 * g3.im, f = c4 * f1.re, fi = c4 * f1.im;
        const float ar = g + f, ai = gi + fi, br = g - f, bi = gi - fi;
        SmallCpx y[8];
        y[0] = (e0 + e2) + (e3 + e1);
        y[4] = (e0 + e2) - (e3 + e1);
        y[2] = { d.re - e.im, d.im + e.re };
        y[6] = { d.re + e.im, d.im - e.re };
        y[1] = { (f0.re + ar) - (g2.im + bi), (f0.im + ai) + (g2.re + br) };
        y[3] = { (f0.re - ar) - (bi - g2.im), (f0.im - ai) + (br - g2.re) };
        y[5] = { (f0.re - ar) + (bi - g2.im), (f0.im - ai) - (br - g2.re) };
        y[7] = { (f0.re + ar) + (g2.im + bi), (f0.im + ai) - (g2.re + br) };
        for (int m = 0; m < 8; ++m)
            z[q + 4 * m] = y[m];
    }
    for (int k = 0; k < 32; ++k)
        store (dst, k, withScale ? scaled (z[k], scale) : z[k]);
}

template <bool withScale>
void inverseComplex5 (const float* src, float* dst, float scale) noexcept
{
    SmallCpx t[4][8];
    for (int k = 0; k < 8; ++k)
    {
        const SmallCpx a = load (src, k), b = load (src, k + 8), c = load (src, k + 16), d = load (src, k + 24);
        const SmallCpx s0 = a + c, s1 = a - c, s2 = b + d, s3 = b - d;
        const SmallCpx unturned[4] = { s0 + s2, plusITimes (s1, s3), s0 - s2, minusITimes (s1, s3) };
        for (int j = 0; j < 4; ++j)
        {
            const int e = j * k;
            if (e == 0)
                t[j][k] = unturned[j];
            else if (e == 8)
                t[j][k] = { -unturned[j].im, unturned[j].re };
            else
            {
                const auto w = sixteenthTurn (e);
                t[j][k] = inverseTwiddle (unturned[j], w.c, w.s);
            }
        }
    }
    SmallCpx y[32];
    for (int j = 0; j < 4; ++j)
    {
        SmallCpx sigma[4], delta[4];
        for (int k = 0; k < 4; ++k)
        {
            sigma[k] = t[j][k] + t[j][k + 4];
            delta[k] = t[j][k] - t[j][k + 4];
        }
        SmallCpx out[8];
        out[0] = (sigma[0] + sigma[2]) + (sigma[1] + sigma[3]);
        out[2] = plusITimes (sigma[0] - sigma[2], sigma[1] - sigma[3]);
        out[4] = (sigma[0] + sigma[2]) - (sigma[1] + sigma[3]);
        out[6] = minusITimes (sigma[0] - sigma[2], sigma[1] - sigma[3]);
        const SmallCpx c1 { c4 * delta[1].re, c4 * delta[1].im }, c3 { c4 * delta[3].re, c4 * delta[3].im };
        const SmallCpx dd = c1 - c3, ss = c1 + c3;
        const SmallCpx p = delta[0] + dd, pp = delta[0] - dd, q = delta[2] + ss, r = ss - delta[2];
        out[1] = plusITimes (p, q);
        out[3] = plusITimes (pp, r);
        out[5] = minusITimes (pp, r);
        out[7] = minusITimes (p, q);
        for (int m = 0; m < 8; ++m)
            y[4 * m + j] = out[m];
    }
    for (int k = 0; k < 32; ++k)
        store (dst, k, withScale ? scaled (y[k], scale) : y[k]);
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
