// Multiplication by a constant and square of classes 0, 1, 2, 4, 5 and 6: included in the class's
// namespace after its anonymous namespace, which names the class's scaling (ScaleOps, WalkScale)
// and square kernel (squareKernel). 1 copies and 0 fills with the class's own entries.

VectorStatus vectorMultiplyConstant (const float* src, float c, float* dst, std::int32_t len) noexcept
{
    // clang-format off
    return scaleEntry (src, c, dst, len, [=] { return vectorCopy (src, dst, len); }, [=] { return vectorZero (dst, len); },
                       [=] { scaleWalk<ScaleOps, WalkScale> (src, c, dst, len); });
    // clang-format on
}

VectorStatus vectorSquare (const float* src, float* dst, std::int32_t len) noexcept
{
    return squareEntry (src, dst, len, [=] { squareKernel (src, dst, len); });
}
