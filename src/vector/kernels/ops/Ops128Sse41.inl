// 16-byte operations whose lane test is a packed bit test (SSE4.1 ptest).

struct Ops128Ptest : Ops128
{
    static bool anyLane (V mask) noexcept
    {
        const auto m = _mm_castps_si128 (mask);
        return _mm_testz_si128 (m, m) == 0;
    }
};
