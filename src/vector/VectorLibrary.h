#pragma once

#include "vector/AlignedAllocation.h"
#include "vector/ProcessorClass.h"
#include "vector/VectorEntries.h"
#include "vector/VectorStatus.h"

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
#define TMV_DECLARE_VECTOR_ENTRY(name, result, params, args, c0, c1, c2, c3, c4, c5, c6) result name params noexcept;
TMV_VECTOR_ENTRIES (TMV_DECLARE_VECTOR_ENTRY)
#undef TMV_DECLARE_VECTOR_ENTRY

namespace testing
{
    /** Test seam: the implementation a public entry's dispatch slot holds for a class. */
    const void* dispatchTarget (const char* entryName, ProcessorClass cls) noexcept;
} // namespace testing
} // namespace tmv::vector
