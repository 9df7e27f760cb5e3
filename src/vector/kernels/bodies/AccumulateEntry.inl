// Accumulation of classes 0, 2, 5 and 6: included in the class's namespace after its anonymous
// namespace, which names the class's operations (AccumulateOps) and walk (WalkAccumulate).

VectorStatus vectorAddProductConstant (const float* src, float c, float* srcDst, std::int32_t len) noexcept
{
    return accumulateEntry<AccumulateOps, WalkAccumulate> (src, c, srcDst, len);
}
