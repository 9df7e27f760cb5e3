// Add, subtract and multiply of classes 0, 1, 2, 5 and 6: included in the class's namespace after
// its anonymous namespace, which names the class's operations (BinaryOps) and walks (WalkAdd for
// the sum, WalkPlain for the difference and the product).

VectorStatus vectorAdd (const float* a, const float* b, float* d, std::int32_t n) noexcept { return binaryEntry<BinaryOps, AddOp, WalkAdd> (a, b, d, n); }
VectorStatus vectorSubtract (const float* a, const float* b, float* d, std::int32_t n) noexcept { return binaryEntry<BinaryOps, SubtractOp, WalkPlain> (a, b, d, n); }
VectorStatus vectorMultiply (const float* a, const float* b, float* d, std::int32_t n) noexcept { return binaryEntry<BinaryOps, MultiplyOp, WalkPlain> (a, b, d, n); }
