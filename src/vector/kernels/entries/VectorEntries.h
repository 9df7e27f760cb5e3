#pragma once

// The one list of the public entries of the primitives: name, result, parameters, arguments, and
// for each processor class 0..6 the class whose implementation its dispatch slot holds.
// Declarations (public and per class), the dispatch tables and the tests' all-classes loop are
// generated from it. A new entry is a line here, a kernel and a test row.
#define TMV_VECTOR_ENTRIES(X)                                                                                          \
    X (vectorAlloc, void*, (std::int32_t bytes), (bytes), 0, 0, 2, 2, 0, 5, 5)                                         \
    X (vectorFree, void, (void* block), (block), 0, 0, 2, 2, 0, 5, 5)                                                  \
    X (vectorZero, VectorStatus, (float* dst, std::int32_t len), (dst, len), 0, 1, 2, 3, 4, 5, 6)                      \
    X (vectorSet, VectorStatus, (float value, float* dst, std::int32_t len), (value, dst, len), 0, 1, 2, 2, 4, 5, 6)   \
    X (vectorCopy, VectorStatus, (const float* src, float* dst, std::int32_t len), (src, dst, len),                    \
       0, 1, 2, 2, 4, 5, 6)                                                                                            \
    X (vectorAdd, VectorStatus, (const float* src1, const float* src2, float* dst, std::int32_t len),                  \
       (src1, src2, dst, len), 0, 1, 2, 2, 1, 5, 6)                                                                    \
    X (vectorSubtract, VectorStatus, (const float* src1, const float* src2, float* dst, std::int32_t len),             \
       (src1, src2, dst, len), 0, 1, 2, 2, 1, 5, 6)                                                                    \
    X (vectorMultiply, VectorStatus, (const float* src1, const float* src2, float* dst, std::int32_t len),             \
       (src1, src2, dst, len), 0, 1, 2, 2, 1, 5, 6)                                                                    \
    X (vectorMultiplyConstant, VectorStatus, (const float* src, float constant, float* dst, std::int32_t len),         \
       (src, constant, dst, len), 0, 1, 2, 2, 4, 5, 6)                                                                 \
    X (vectorAddProductConstant, VectorStatus, (const float* src, float constant, float* srcDst, std::int32_t len),    \
       (src, constant, srcDst, len), 0, 0, 2, 2, 0, 5, 6)                                                              \
    X (vectorSquare, VectorStatus, (const float* src, float* dst, std::int32_t len), (src, dst, len),                  \
       0, 1, 2, 2, 4, 5, 6)                                                                                            \
    X (vectorRamp, VectorStatus, (float* dst, std::int32_t len, float offset, float slope), (dst, len, offset, slope), \
       0, 1, 2, 2, 4, 5, 6)                                                                                            \
    X (vectorHammingWindow, VectorStatus, (const float* src, float* dst, std::int32_t len), (src, dst, len),           \
       0, 1, 2, 2, 4, 5, 6)                                                                                            \
    X (vectorMean, VectorStatus, (const float* src, std::int32_t len, float* mean, std::int32_t hint),                 \
       (src, len, mean, hint), 0, 1, 2, 2, 4, 5, 6)                                                                    \
    X (packedSpectrumMultiply, VectorStatus, (const float* src1, const float* src2, float* dst, std::int32_t len),     \
       (src1, src2, dst, len), 0, 1, 2, 2, 4, 5, 6)                                                                    \
    X (vectorSqrt, VectorStatus, (const float* src, float* dst, std::int32_t len), (src, dst, len),                    \
       0, 1, 2, 2, 4, 5, 6)                                                                                            \
    X (vectorMax, VectorStatus, (const float* src, std::int32_t len, float* max), (src, len, max),                     \
       0, 1, 2, 2, 4, 5, 6)                                                                                            \
    X (vectorMaxIndex, VectorStatus, (const float* src, std::int32_t len, float* max, std::int32_t* index),            \
       (src, len, max, index), 0, 1, 2, 2, 4, 5, 6)                                                                    \
    X (vectorMinMax, VectorStatus, (const float* src, std::int32_t len, float* min, float* max),                       \
       (src, len, min, max), 0, 1, 2, 2, 4, 5, 6)
