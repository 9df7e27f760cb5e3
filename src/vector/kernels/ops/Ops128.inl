// 16-byte register operations (SSE2). Included inside a class's anonymous namespace, so every
// class gets its own internal copy compiled with its own flags.

struct Ops128
{
    using V = __m128;
    static constexpr int lanes = 4;
    static constexpr int bytes = 16;

    static V load (const float* p) noexcept { return _mm_load_ps (p); }
    static V loadu (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void store (float* p, V v) noexcept { _mm_store_ps (p, v); }
    static void storeu (float* p, V v) noexcept { _mm_storeu_ps (p, v); }
    static void stream (float* p, V v) noexcept { _mm_stream_ps (p, v); }
    static V add (V a, V b) noexcept { return _mm_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm_mul_ps (a, b); }
    static V set1 (float c) noexcept { return _mm_set1_ps (c); }
    /** acc + a x c with the product rounded first (two roundings). */
    static V madd (V acc, V a, V c) noexcept { return _mm_add_ps (acc, _mm_mul_ps (a, c)); }
    static float maddScalar (float acc, float a, float c) noexcept { return acc + a * c; }
    static void fence() noexcept { _mm_sfence(); }

    // Comparisons and reductions: masks are all-ones lanes; max (a, b) is a where a > b, else b.
    static V zero() noexcept { return _mm_setzero_ps(); }
    static V max (V a, V b) noexcept { return _mm_max_ps (a, b); }
    static V min (V a, V b) noexcept { return _mm_min_ps (a, b); }
    static V greater (V a, V b) noexcept { return _mm_cmpgt_ps (a, b); }
    static V less (V a, V b) noexcept { return _mm_cmplt_ps (a, b); }
    static V equal (V a, V b) noexcept { return _mm_cmpeq_ps (a, b); }
    static V bitAnd (V a, V b) noexcept { return _mm_and_ps (a, b); }
    static V bitOr (V a, V b) noexcept { return _mm_or_ps (a, b); }
    /** Lanes of a where the mask is set, else of b. */
    static V select (V mask, V a, V b) noexcept { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); }
    static int signs (V v) noexcept { return _mm_movemask_ps (v); }
    static bool anyLane (V mask) noexcept { return _mm_movemask_ps (mask) != 0; }
    static V sqrt (V v) noexcept { return _mm_sqrt_ps (v); }
    static V rsqrtEstimate (V v) noexcept { return _mm_rsqrt_ps (v); }
    static V bits (std::uint32_t b) noexcept { return _mm_castsi128_ps (_mm_set1_epi32 (static_cast<int> (b))); }
    static void prefetch (const float* p) noexcept { _mm_prefetch (reinterpret_cast<const char*> (p), _MM_HINT_T0); }

    // Byte-block moves and fills of one register.
    static __m128i pattern (std::uint32_t bits) noexcept { return _mm_set1_epi32 (static_cast<int> (bits)); }
    static void put (unsigned char* p, __m128i v) noexcept { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), v); }
    static void putAligned (unsigned char* p, __m128i v) noexcept { _mm_store_si128 (reinterpret_cast<__m128i*> (p), v); }
    static void putStreaming (unsigned char* p, __m128i v) noexcept { _mm_stream_si128 (reinterpret_cast<__m128i*> (p), v); }
    static __m128i get (const unsigned char* p) noexcept { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); }
    static __m128i getAligned (const unsigned char* p) noexcept { return _mm_load_si128 (reinterpret_cast<const __m128i*> (p)); }
    static void move (unsigned char* d, const unsigned char* s) noexcept { put (d, get (s)); }
};
