// Class-1 complex kernels of orders 2 to 5: two complex values in each 128-bit register; a
// twiddle product is a multiplication by (c, c, c', c'), one by (s, -s, s', -s') of the value with
// real and imaginary parts exchanged, and an addition. Included inside the class-1 namespace
// after RealFftSmallScalar.inl, whose constant twiddles they read. All loads precede all stores,
// so dst may equal src; any alignment is accepted.

namespace
{
__m128 exchangeParts (__m128 v) noexcept { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1)); }

/** Both values times -i (forward) or +i (inverse). */
template <bool inverse>
__m128 quarterTurnPair (__m128 v) noexcept
{
    const __m128 mask = inverse ? _mm_setr_ps (-0.0f, 0.0f, -0.0f, 0.0f) : _mm_setr_ps (0.0f, -0.0f, 0.0f, -0.0f);
    return _mm_xor_ps (exchangeParts (v), mask);
}

/** (z0, z1) times (W^j0, W^j1) of a transform of `length` points (conjugates in the inverse). */
template <bool inverse>
__m128 rotatePair (__m128 z, int j0, int j1, int length) noexcept
{
    const int a = ((j0 % length) * (64 / length)) & 63;
    const int b = ((j1 % length) * (64 / length)) & 63;
    const float s0 = inverse ? -smallTwiddles.s[a] : smallTwiddles.s[a];
    const float s1 = inverse ? -smallTwiddles.s[b] : smallTwiddles.s[b];
    const __m128 c = _mm_setr_ps (smallTwiddles.c[a], smallTwiddles.c[a], smallTwiddles.c[b], smallTwiddles.c[b]);
    const __m128 sines = _mm_setr_ps (s0, -s0, s1, -s1);
    return _mm_add_ps (_mm_mul_ps (z, c), _mm_mul_ps (exchangeParts (z), sines));
}

/** Radix-4 butterflies of natural-order inputs, two independent transforms at once. */
template <bool inverse>
void butterfly4Pairs (__m128 a0, __m128 a1, __m128 a2, __m128 a3, __m128* out) noexcept
{
    const __m128 s = _mm_add_ps (a0, a2);
    const __m128 t = _mm_sub_ps (a0, a2);
    const __m128 u = _mm_add_ps (a1, a3);
    const __m128 v = _mm_sub_ps (a1, a3);
    out[0] = _mm_add_ps (s, u);
    out[1] = _mm_add_ps (t, quarterTurnPair<inverse> (v));
    out[2] = _mm_sub_ps (s, u);
    out[3] = _mm_sub_ps (t, quarterTurnPair<inverse> (v));
}

__m128 lowPoints (__m128 a, __m128 b) noexcept { return _mm_movelh_ps (a, b); }
__m128 highPoints (__m128 a, __m128 b) noexcept { return _mm_movehl_ps (b, a); }

template <bool inverse, bool withScale>
void complexPairs4 (const float* src, float* dst, float scale) noexcept
{
    const __m128 v0 = _mm_loadu_ps (src);
    const __m128 v1 = _mm_loadu_ps (src + 4);
    const __m128 su = _mm_add_ps (v0, v1);
    const __m128 tv = _mm_sub_ps (v0, v1);
    __m128 st = lowPoints (su, tv);
    __m128 uv = highPoints (su, tv);
    const __m128 mask = inverse ? _mm_setr_ps (0.0f, 0.0f, -0.0f, 0.0f) : _mm_setr_ps (0.0f, 0.0f, 0.0f, -0.0f);
    uv = _mm_xor_ps (_mm_shuffle_ps (uv, uv, _MM_SHUFFLE (2, 3, 1, 0)), mask);
    if (withScale)
    {
        st = _mm_mul_ps (st, _mm_set1_ps (scale));
        uv = _mm_mul_ps (uv, _mm_set1_ps (scale));
    }
    _mm_storeu_ps (dst, _mm_add_ps (st, uv));
    _mm_storeu_ps (dst + 4, _mm_sub_ps (st, uv));
}

template <bool withScale>
void storeScaled (float* p, __m128 v, float scale) noexcept
{
    _mm_storeu_ps (p, withScale ? _mm_mul_ps (v, _mm_set1_ps (scale)) : v);
}

template <bool inverse, bool withScale>
void complexPairs8 (const float* src, float* dst, float scale) noexcept
{
    __m128 r[4];
    butterfly4Pairs<inverse> (_mm_loadu_ps (src), _mm_loadu_ps (src + 4), _mm_loadu_ps (src + 8), _mm_loadu_ps (src + 12), r);
    __m128 out[4];
    for (int k = 0; k < 4; k += 2)
    {
        const __m128 even = lowPoints (r[k], r[k + 1]);
        const __m128 odd = rotatePair<inverse> (highPoints (r[k], r[k + 1]), k, k + 1, 8);
        out[k / 2] = _mm_add_ps (even, odd);
        out[k / 2 + 2] = _mm_sub_ps (even, odd);
    }
    for (int q = 0; q < 4; ++q)
        storeScaled<withScale> (dst + 4 * q, out[q], scale);
}

template <bool inverse, bool withScale>
void complexPairs16 (const float* src, float* dst, float scale) noexcept
{
    __m128 v[8];
    for (int j = 0; j < 8; ++j)
        v[j] = _mm_loadu_ps (src + 4 * j);
    __m128 y[2][4];
    for (int p = 0; p < 2; ++p)
    {
        butterfly4Pairs<inverse> (v[p], v[p + 2], v[p + 4], v[p + 6], y[p]);
        for (int k = 0; k < 4; ++k)
            y[p][k] = rotatePair<inverse> (y[p][k], 2 * p * k, (2 * p + 1) * k, 16);
    }
    __m128 out[8];
    for (int k = 0; k < 4; k += 2)
    {
        __m128 q[4];
        butterfly4Pairs<inverse> (lowPoints (y[0][k], y[0][k + 1]), highPoints (y[0][k], y[0][k + 1]),
                                  lowPoints (y[1][k], y[1][k + 1]), highPoints (y[1][k], y[1][k + 1]), q);
        for (int i = 0; i < 4; ++i)
            out[2 * i + k / 2] = q[i];
    }
    for (int i = 0; i < 8; ++i)
        storeScaled<withScale> (dst + 4 * i, out[i], scale);
}

template <bool inverse, bool withScale>
void complexPairs32 (const float* src, float* dst, float scale) noexcept
{
    __m128 v[16];
    for (int j = 0; j < 16; ++j)
        v[j] = _mm_loadu_ps (src + 4 * j);
    __m128 y[4][4];
    for (int p = 0; p < 4; ++p)
    {
        butterfly4Pairs<inverse> (v[p], v[p + 4], v[p + 8], v[p + 12], y[p]);
        for (int k = 0; k < 4; ++k)
            y[p][k] = rotatePair<inverse> (y[p][k], 2 * p * k, (2 * p + 1) * k, 32);
    }
    __m128 out[16];
    for (int k = 0; k < 4; k += 2)
    {
        __m128 column[8];
        for (int p = 0; p < 4; ++p)
        {
            column[2 * p] = lowPoints (y[p][k], y[p][k + 1]);
            column[2 * p + 1] = highPoints (y[p][k], y[p][k + 1]);
        }
        __m128 even[4];
        __m128 odd[4];
        butterfly4Pairs<inverse> (column[0], column[2], column[4], column[6], even);
        butterfly4Pairs<inverse> (column[1], column[3], column[5], column[7], odd);
        for (int q = 0; q < 4; ++q)
        {
            const __m128 t = rotatePair<inverse> (odd[q], q, q, 8);
            out[2 * q + k / 2] = _mm_add_ps (even[q], t);
            out[2 * (q + 4) + k / 2] = _mm_sub_ps (even[q], t);
        }
    }
    for (int i = 0; i < 16; ++i)
        storeScaled<withScale> (dst + 4 * i, out[i], scale);
}
} // namespace

void complexFftSmallForward2 (const float* src, float* dst) noexcept { complexPairs4<false, false> (src, dst, 1.0f); }
void complexFftSmallForward3 (const float* src, float* dst) noexcept { complexPairs8<false, false> (src, dst, 1.0f); }
void complexFftSmallForward4 (const float* src, float* dst) noexcept { complexPairs16<false, false> (src, dst, 1.0f); }
void complexFftSmallForward5 (const float* src, float* dst) noexcept { complexPairs32<false, false> (src, dst, 1.0f); }
void complexFftSmallInverse2 (const float* src, float* dst) noexcept { complexPairs4<true, false> (src, dst, 1.0f); }
void complexFftSmallInverse3 (const float* src, float* dst) noexcept { complexPairs8<true, false> (src, dst, 1.0f); }
void complexFftSmallInverse4 (const float* src, float* dst) noexcept { complexPairs16<true, false> (src, dst, 1.0f); }
void complexFftSmallInverse5 (const float* src, float* dst) noexcept { complexPairs32<true, false> (src, dst, 1.0f); }
void complexFftSmallForwardScaled2 (const float* src, float* dst, float scale) noexcept { complexPairs4<false, true> (src, dst, scale); }
void complexFftSmallForwardScaled3 (const float* src, float* dst, float scale) noexcept { complexPairs8<false, true> (src, dst, scale); }
void complexFftSmallForwardScaled4 (const float* src, float* dst, float scale) noexcept { complexPairs16<false, true> (src, dst, scale); }
void complexFftSmallForwardScaled5 (const float* src, float* dst, float scale) noexcept { complexPairs32<false, true> (src, dst, scale); }
void complexFftSmallInverseScaled2 (const float* src, float* dst, float scale) noexcept { complexPairs4<true, true> (src, dst, scale); }
void complexFftSmallInverseScaled3 (const float* src, float* dst, float scale) noexcept { complexPairs8<true, true> (src, dst, scale); }
void complexFftSmallInverseScaled4 (const float* src, float* dst, float scale) noexcept { complexPairs16<true, true> (src, dst, scale); }
void complexFftSmallInverseScaled5 (const float* src, float* dst, float scale) noexcept { complexPairs32<true, true> (src, dst, scale); }
