// 32-byte operations whose multiply-add rounds once (FMA): only the accumulation of class 6.

struct Ops256Fma : Ops256
{
    static V madd (V acc, V a, V c) noexcept { return _mm256_fmadd_ps (a, c, acc); }
    static float maddScalar (float acc, float a, float c) noexcept
    {
        return _mm_cvtss_f32 (_mm_fmadd_ss (_mm_set_ss (a), _mm_set_ss (c), _mm_set_ss (acc)));
    }
};
