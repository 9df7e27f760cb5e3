// Checks and special cases shared by the entries of every class; the kernels come from the class.

inline std::uint32_t bitsOf (float v) noexcept
{
    std::uint32_t b;
    __builtin_memcpy (&b, &v, 4);
    return b;
}

/** 4 bytes per element, in 64 bits: no element count can wrap the byte count. */
inline std::int64_t bytesOf (std::int32_t len) noexcept { return static_cast<std::int64_t> (len) * 4; }

template <class Fill>
inline VectorStatus fillEntry (float* dst, std::int32_t len, Fill fill) noexcept
{
    if (dst == nullptr)
        return nullPointer;
    if (len <= 0)
        return badLength;
    fill();
    return ok;
}

template <class Copy>
inline VectorStatus copyEntry (const float* src, float* dst, std::int32_t len, Copy copy) noexcept
{
    if (src == nullptr || dst == nullptr)
        return nullPointer;
    if (len <= 0)
        return badLength;
    copy();
    return ok;
}

/** Multiplication by a constant: 1 copies and 0 fills with the class's own entries. */
template <class Copy, class Zero, class Scale>
inline VectorStatus scaleEntry (const float* src, float c, float* dst, std::int32_t len, Copy copy, Zero zero, Scale scale) noexcept
{
    if (src == nullptr || dst == nullptr)
        return nullPointer;
    if (len <= 0)
        return badLength;
    if (c == 1.0f)
        return copy();
    if (c == 0.0f)
        return zero();
    scale();
    return ok;
}

template <class Square>
inline VectorStatus squareEntry (const float* src, float* dst, std::int32_t len, Square square) noexcept
{
    if (src == nullptr || dst == nullptr)
        return nullPointer;
    if (len <= 0)
        return badLength;
    square();
    return ok;
}

inline void* allocEntry (std::int32_t bytes) noexcept { return bytes <= 0 ? nullptr : alignedAlloc (bytes); }
