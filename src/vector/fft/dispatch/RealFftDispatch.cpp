/*
 * Forwards each public real-FFT call through a function-pointer table to the routine of the class
 * that currentProcessorClass() returns at that moment. Arguments and the returned status pass
 * through unchanged, and no argument is checked on the way. The class is looked up anew on each
 * call, so size query, init and transforms match only while the class in force stays the same
 * between them. A separate test query reads the init table back to show which class a slot leads
 * to.
 */
#include "vector/fft/dispatch/RealFft.h"

#include "vector/base/ProcessorClass.h"
#include "vector/fft/plan/RealFftClassRoutines.h"
#include "vector/fft/plan/RealFftSizes.h"

// Dispatch of the five real-FFT entries: one constant table of seven implementations per entry,
// indexed by the processor class in force. Every class runs its own code for all five entries
// together, so that a plan and its transforms always come from the same class.

namespace tmv::vector
{
namespace
{
using GetSizeFn = VectorStatus (*) (std::int32_t, std::int32_t, std::int32_t, std::int32_t*, std::int32_t*,
                                    std::int32_t*) noexcept;
using InitFn = VectorStatus (*) (RealFftSpec**, std::int32_t, std::int32_t, std::int32_t, std::uint8_t*,
                                 std::uint8_t*) noexcept;
using TransformFn = VectorStatus (*) (const float*, float*, const RealFftSpec*, std::uint8_t*) noexcept;

// clang-format off
const GetSizeFn getSizeTable[numProcessorClasses] = {
    class0::realFftGetSize, class1::realFftGetSize, class2::realFftGetSize, class3::realFftGetSize,
    class4::realFftGetSize, class5::realFftGetSize, class6::realFftGetSize,
};

// Row position is the class number. A missing last row would still compile and leave a null
// pointer in its slot.
const InitFn initTable[numProcessorClasses] = {
    class0::realFftInit, class1::realFftInit, class2::realFftInit, class3::realFftInit,
    class4::realFftInit, class5::realFftInit, class6::realFftInit,
};

const TransformFn forwardTable[numProcessorClasses] = {
    class0::realFftForward, class1::realFftForward, class2::realFftForward, class3::realFftForward,
    class4::realFftForward, class5::realFftForward, class6::realFftForward,
};

// Shares its pointer type with the forward table, so the compiler would accept a row placed in the
// wrong one of the two.
const TransformFn inverseTable[numProcessorClasses] = {
    class0::realFftInverse, class1::realFftInverse, class2::realFftInverse, class3::realFftInverse,
    class4::realFftInverse, class5::realFftInverse, class6::realFftInverse,
};

const TransformFn inverseFromSymmetricTable[numProcessorClasses] = {
    class0::realFftInverseFromSymmetric, class1::realFftInverseFromSymmetric, class2::realFftInverseFromSymmetric,
    class3::realFftInverseFromSymmetric, class4::realFftInverseFromSymmetric, class5::realFftInverseFromSymmetric,
    class6::realFftInverseFromSymmetric,
};
// clang-format on
} // namespace

namespace testing
{
// Looks only at the init table; the result says nothing about the other four entries.
int realFftDispatchTarget (ProcessorClass cls) noexcept
{
    const int c = static_cast<int> (cls);
    // The bounds test must precede the table read: with seven classes, both -1 and 7 return -1
    // here.
    if (c < 0 || c >= numProcessorClasses)
        return -1;
    // Compares function addresses instead of returning c, so a misplaced row shows up: class2's
    // routine in slot 3 would give 2 for class 3.
    return initTable[c] == class0::realFftInit   ? 0
           : initTable[c] == class1::realFftInit ? 1
           : initTable[c] == class2::realFftInit ? 2
           : initTable[c] == class3::realFftInit ? 3
           : initTable[c] == class4::realFftInit ? 4
           : initTable[c] == class5::realFftInit ? 5
           : initTable[c] == class6::realFftInit ? 6
                                                 : -1;
}
} // namespace testing

// The sizes come from the class's own routine, so ask for them under the class that will later run
// init.
VectorStatus realFftGetSize (std::int32_t order, std::int32_t flag, std::int32_t hint, std::int32_t* specBytes,
                             std::int32_t* initBufBytes, std::int32_t* workBufBytes) noexcept
{
    return getSizeTable[currentProcessorClass()](order, flag, hint, specBytes, initBufBytes, workBufBytes);
}

VectorStatus realFftInit (RealFftSpec** spec, std::int32_t order, std::int32_t flag, std::int32_t hint,
                          std::uint8_t* specMem, std::uint8_t* initBuf) noexcept
{
    return initTable[currentProcessorClass()](spec, order, flag, hint, specMem, initBuf);
}

VectorStatus realFftForward (const float* src, float* dst, const RealFftSpec* spec, std::uint8_t* workBuf) noexcept
{
    return forwardTable[currentProcessorClass()](src, dst, spec, workBuf);
}

VectorStatus realFftInverse (const float* src, float* dst, const RealFftSpec* spec, std::uint8_t* workBuf) noexcept
{
    return inverseTable[currentProcessorClass()](src, dst, spec, workBuf);
}

// Takes the same arguments as realFftInverse and differs only in the table it reads.
VectorStatus realFftInverseFromSymmetric (const float* src, float* dst, const RealFftSpec* spec,
                                          std::uint8_t* workBuf) noexcept
{
    return inverseFromSymmetricTable[currentProcessorClass()](src, dst, spec, workBuf);
}
} // namespace tmv::vector
