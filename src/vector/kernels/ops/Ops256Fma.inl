// 32-byte operations whose multiply-add rounds once (FMA): the accumulation and the FFT steps of class 6 that fuse.

struct Ops256Fma : Ops256
{
    static V madd (V acc, V a, V c) noexcept { return _mm256_fmadd_ps (a, c, acc); }
    static V mulAdd (V a, V b, V c) noexcept { return _mm256_fmadd_ps (a, b, c); }
    static V mulSub (V a, V b, V c) noexcept { return _mm256_fmsub_ps (a, b, c); }
    static V negMulAdd (V a, V b, V c) noexcept { return _mm256_fnmadd_ps (a, b, c); }
    static float maddScalar (float acc, float a, float c) noexcept
    {
        return _mm_cvtss_f32 (_mm_fmadd_ss (_mm_set_ss (a), _mm_set_ss (c), _mm_set_ss (acc)));
    }
};
