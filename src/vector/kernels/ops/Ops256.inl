// 32-byte register operations (AVX). Included inside a class's anonymous namespace.

struct Ops256
{
    using V = __m256;
    static constexpr int lanes = 8;
    static constexpr int bytes = 32;

    static V load (const float* p) noexcept { return _mm256_load_ps (p); }
    static V loadu (const float* p) noexcept { return _mm256_loadu_ps (p); }
    static void store (float* p, V v) noexcept { _mm256_store_ps (p, v); }
    static void storeu (float* p, V v) noexcept { _mm256_storeu_ps (p, v); }
    static void stream (float* p, V v) noexcept { _mm256_stream_ps (p, v); }
    static V add (V a, V b) noexcept { return _mm256_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm256_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm256_mul_ps (a, b); }
    static V set1 (float c) noexcept { return _mm256_set1_ps (c); }
    static V madd (V acc, V a, V c) noexcept { return _mm256_add_ps (acc, _mm256_mul_ps (a, c)); }
    static float maddScalar (float acc, float a, float c) noexcept { return acc + a * c; }
    /** a*b + c, a*b - c and c - a*b: the product rounded, then the sum (fused in Ops256Fma). */
    static V mulAdd (V a, V b, V c) noexcept { return _mm256_add_ps (_mm256_mul_ps (a, b), c); }
    static V mulSub (V a, V b, V c) noexcept { return _mm256_sub_ps (_mm256_mul_ps (a, b), c); }
    static V negMulAdd (V a, V b, V c) noexcept { return _mm256_sub_ps (c, _mm256_mul_ps (a, b)); }
    static void fence() noexcept { _mm_sfence(); }

    static V zero() noexcept { return _mm256_setzero_ps(); }
    static V max (V a, V b) noexcept { return _mm256_max_ps (a, b); }
    static V min (V a, V b) noexcept { return _mm256_min_ps (a, b); }
    static V greater (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }
    static V less (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    static V equal (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_EQ_OQ); }
    static V bitAnd (V a, V b) noexcept { return _mm256_and_ps (a, b); }
    static V bitOr (V a, V b) noexcept { return _mm256_or_ps (a, b); }
    static V select (V mask, V a, V b) noexcept { return _mm256_blendv_ps (b, a, mask); }
    static int signs (V v) noexcept { return _mm256_movemask_ps (v); }
    static bool anyLane (V mask) noexcept { return _mm256_movemask_ps (mask) != 0; }
    static V sqrt (V v) noexcept { return _mm256_sqrt_ps (v); }
    static V rsqrtEstimate (V v) noexcept { return _mm256_rsqrt_ps (v); }
    static V bits (std::uint32_t b) noexcept { return _mm256_castsi256_ps (_mm256_set1_epi32 (static_cast<int> (b))); }
    static void prefetch (const float* p) noexcept { _mm_prefetch (reinterpret_cast<const char*> (p), _MM_HINT_T0); }

    /** Lane mask of the first k lanes (0 <= k <= 8), for masked loads and stores. */
    static __m256i firstLanes (int k) noexcept
    {
        static const std::int32_t table[16] = { -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0 };
        return _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (table + 8 - k));
    }
    static V maskLoad (const float* p, __m256i m) noexcept { return _mm256_maskload_ps (p, m); }
    static void maskStore (float* p, __m256i m, V v) noexcept { _mm256_maskstore_ps (p, m, v); }

    static __m256i pattern (std::uint32_t bits) noexcept { return _mm256_set1_epi32 (static_cast<int> (bits)); }
    static void put (unsigned char* p, __m256i v) noexcept { _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p), v); }
    static void putAligned (unsigned char* p, __m256i v) noexcept { _mm256_store_si256 (reinterpret_cast<__m256i*> (p), v); }
    static void putStreaming (unsigned char* p, __m256i v) noexcept { _mm256_stream_si256 (reinterpret_cast<__m256i*> (p), v); }
    static __m256i get (const unsigned char* p) noexcept { return _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (p)); }
    static __m256i getAligned (const unsigned char* p) noexcept { return _mm256_load_si256 (reinterpret_cast<const __m256i*> (p)); }
    static void move (unsigned char* d, const unsigned char* s) noexcept { put (d, get (s)); }
};
