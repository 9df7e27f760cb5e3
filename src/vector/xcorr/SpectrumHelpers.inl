// The copy and scaling that the class-2 correlation runs in place of the primitives, compiled
// in every class unit. Included inside a class namespace after the Ops128 vocabulary.

VectorStatus crossCorrelateCopy (const float* src, float* dst, std::int32_t len) noexcept
{
    if (src == nullptr || dst == nullptr)
        return nullPointer;
    if (len < 1)
        return badLength;
    for (std::int32_t i = 0; i < len; ++i)
        dst[i] = src[i];
    return ok;
}

VectorStatus crossCorrelateScale (const float* src, float c, float* dst, std::int32_t len) noexcept
{
    if (src == nullptr || dst == nullptr)
        return nullPointer;
    if (len <= 0)
        return badLength;
    if (c == 1.0f)
        return crossCorrelateCopy (src, dst, len);
    if (c == 0.0f)
        return vectorZero (dst, len);
    std::int32_t i = 0;
    const auto factor = Ops128::set1 (c);
    for (; i + 4 <= len; i += 4)
        Ops128::storeu (dst + i, Ops128::mul (Ops128::loadu (src + i), factor));
    for (; i < len; ++i)
        dst[i] = src[i] * c;
    return ok;
}
