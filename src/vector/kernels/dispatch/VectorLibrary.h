#pragma once

#include "vector/base/AlignedAllocation.h"
#include "vector/base/ProcessorClass.h"
#include "vector/kernels/entries/VectorEntries.h"
#include "vector/base/VectorStatus.h"

#include <cstdint>

namespace tmv::vector
{
// Public entries of the primitives, each forwarding to the implementation of the class in force.
// Element-wise entries test pointers first (nullPointer), then lengths (badLength, for 0 or
// less); on either error nothing is written. A destination may be exactly one of the sources; no
// other overlap. Any thread, no locks, no allocation (but vectorAlloc).
//   vectorAlloc / vectorFree: 64-byte-aligned blocks (as alignedAlloc / alignedFree).
//   vectorZero: dst[i] = +0;  vectorSet: dst[i] = value (bit pattern);  vectorCopy: dst[i] = src[i].
//   vectorAdd: dst = src1 + src2;  vectorSubtract: dst = src2 - src1;  vectorMultiply: dst = src1 x src2.
//   vectorMultiplyConstant: dst = src x constant (constant 1 copies, 0 zero-fills).
//   vectorAddProductConstant: srcDst += src x constant (class 6 rounds once, fused).
//   vectorSquare: dst = src x src.
//   vectorRamp: dst[i] = offset + slope x i (class 0 from the index; classes 1 to 6 accumulate and
//     may drift by rounding, a fade from 1 can end a little below 0: clamp before a root).
//   vectorHammingWindow: dst[k] = src[k] x (0.54 - 0.46 cos (2 pi k / (len - 1))), len >= 3
//     (else badLength); symmetric, the middle of an odd length copied; src may equal dst.
//   vectorMean: *mean = sum / len, summed in double (hint 1: float partial sums in blocks).
//   packedSpectrumMultiply: dst = src1 x src2 in the packed real-FFT layout [DC, Nyquist, Re1,
//     Im1, ...] (odd lengths: no Nyquist); same bits in every class; in-place use (dst equal to a
//     source) is recognised before pointers and lengths are tested.
//   vectorSqrt: dst = sqrt (src), a negative element giving 0xFFC00000 and the warning
//     sqrtOfNegative (all elements still written); classes 1 to 6 may err by 2^-21 relative
//     in blocks of ordinary positive elements; the caller's invalid and divide-by-zero flags are
//     kept.
//   vectorMax, vectorMaxIndex (first index of the maximum; a null index pointer gives
//     vectorMax), vectorMinMax: extremes, results are elements of src (NaN-free data).
#define TMV_DECLARE_VECTOR_ENTRY(name, result, params, args, c0, c1, c2, c3, c4, c5, c6) result name params noexcept;
TMV_VECTOR_ENTRIES (TMV_DECLARE_VECTOR_ENTRY)
#undef TMV_DECLARE_VECTOR_ENTRY

namespace testing
{
/** Test seam: the implementation a public entry's dispatch slot holds for a class. */
const void* dispatchTarget (const char* entryName, ProcessorClass cls) noexcept;
} // namespace testing
} // namespace tmv::vector
