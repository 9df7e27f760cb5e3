// Zero fill, set and copy of classes 0, 1, 2 and 4, none of which streams its fill: included in
// the class's namespace after its anonymous namespace, over the class's own kernels
// (vectorZeroKernel, vectorSetKernel, vectorCopyKernel).

VectorStatus vectorZero (float* dst, std::int32_t len) noexcept
{
    return fillEntry (dst, len, [=] { vectorZeroKernel (dst, bytesOf (len)); });
}

VectorStatus vectorSet (float value, float* dst, std::int32_t len) noexcept
{
    return fillEntry (dst, len, [=] { vectorSetKernel (bitsOf (value), dst, len); });
}

VectorStatus vectorCopy (const float* src, float* dst, std::int32_t len) noexcept
{
    return copyEntry (src, dst, len, [=] { vectorCopyKernel (src, dst, bytesOf (len)); });
}
