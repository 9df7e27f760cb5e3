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

    // Byte-block moves and fills of one register.
    static __m128i pattern (std::uint32_t bits) noexcept { return _mm_set1_epi32 (static_cast<int> (bits)); }
    static void put (unsigned char* p, __m128i v) noexcept { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), v); }
    static void putAligned (unsigned char* p, __m128i v) noexcept { _mm_store_si128 (reinterpret_cast<__m128i*> (p), v); }
    static void putStreaming (unsigned char* p, __m128i v) noexcept { _mm_stream_si128 (reinterpret_cast<__m128i*> (p), v); }
    static __m128i get (const unsigned char* p) noexcept { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); }
    static __m128i getAligned (const unsigned char* p) noexcept { return _mm_load_si128 (reinterpret_cast<const __m128i*> (p)); }
    static void move (unsigned char* d, const unsigned char* s) noexcept { put (d, get (s)); }
};
