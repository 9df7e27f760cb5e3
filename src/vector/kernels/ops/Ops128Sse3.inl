// 16-byte operations whose unaligned loads tolerate cache-line splits (SSE3 lddqu).

struct Ops128Lddqu : Ops128
{
    static V loadu (const float* p) noexcept
    {
        return _mm_castsi128_ps (_mm_lddqu_si128 (reinterpret_cast<const __m128i*> (p)));
    }
};
