// Unaligned scalar stores and moves of 1, 2, 4 and 8 bytes (no standard templates, no calls).

using Byte = unsigned char;

inline std::uintptr_t address (const void* p) noexcept { return reinterpret_cast<std::uintptr_t> (p); }

// clang-format off
inline void put1 (Byte* p, std::uint64_t v) noexcept { *p = static_cast<Byte> (v); }
inline void put2 (Byte* p, std::uint64_t v) noexcept { const auto x = static_cast<std::uint16_t> (v); __builtin_memcpy (p, &x, 2); }
inline void put4 (Byte* p, std::uint64_t v) noexcept { const auto x = static_cast<std::uint32_t> (v); __builtin_memcpy (p, &x, 4); }
inline void put8 (Byte* p, std::uint64_t v) noexcept { __builtin_memcpy (p, &v, 8); }

inline void move1 (Byte* d, const Byte* s) noexcept { *d = *s; }
inline void move2 (Byte* d, const Byte* s) noexcept { std::uint16_t x; __builtin_memcpy (&x, s, 2); __builtin_memcpy (d, &x, 2); }
inline void move4 (Byte* d, const Byte* s) noexcept { std::uint32_t x; __builtin_memcpy (&x, s, 4); __builtin_memcpy (d, &x, 4); }
inline void move8 (Byte* d, const Byte* s) noexcept { std::uint64_t x; __builtin_memcpy (&x, s, 8); __builtin_memcpy (d, &x, 8); }
// clang-format on

/** The 32-bit pattern twice, for 8-byte stores. */
inline std::uint64_t doubled (std::uint32_t v) noexcept { return (static_cast<std::uint64_t> (v) << 32) | v; }

constexpr std::int64_t kib = 1024;
constexpr std::int64_t mib = 1024 * 1024;
