/*
 * Lays out the small fixed-size FFT kernels in two flat constant tables, so that a kernel can be
 * found by index arithmetic from direction, class, scaling and order instead of by branching. Both
 * tables are built from the same kind of row: real kernels of orders 0 to 5, unscaled then scaled,
 * followed by complex kernels in the same two groups. Rows of classes 0 to 4 have 24 slots; those
 * of classes 5 and 6 have 26, because their complex groups run to order 6. The tables differ in
 * nesting: the first goes by direction and then class, the second by class and then direction.
 */
#include "vector/fft/plan/RealFftClassRoutines.h"

// Rows of classes 2 to 4 hold their own real kernels of orders 3 to 5 and complex kernels of
// orders 2 to 5; class 3 also has its own kernels of real orders 0 to 2 and complex order 1, with
// the class-0 kernels' bits. Their other slots hold the class-0 real kernels and the class-1
// complex kernels, which compute the same transforms of each slot. The rows of classes 5 and 6
// hold their own kernels in every slot but the copies of order 0, the class-6 rows taking class
// 5's kernels where one routine serves both classes.

namespace tmv::vector::fft
{
namespace
{
// Wraps an unscaled kernel and leaves the scaled pointer null, so an entry holds exactly one
// callable pointer. The two overloads are chosen by the kernel's function type, which lets table
// rows list plain function names without saying which kind they are. Being constexpr, they let the
// tables be filled with constants rather than by code that runs at start-up, so the tables do not
// depend on the initialisation order of other units.
constexpr FftKernelEntry entry (FftUnscaledKernel kernel) noexcept { return { kernel, nullptr }; }
// Scaled counterpart, filling the second pointer. The overload follows the kernel's type, not its
// position: a scaled kernel put in an unscaled slot would still compile, but the pointer expected
// for that slot would be null. The order of names within a row therefore has to be checked by hand
// whenever it is edited.
constexpr FftKernelEntry entry (FftScaledKernel kernel) noexcept { return { nullptr, kernel }; }
} // namespace

// One row of 26 slots of class 5 or 6 in the direction Dir (Forward or Inverse); order2 names the
// class whose unscaled real kernel of order 2 the row holds.
#define AVX_KERNEL_ROW(cls, Dir, order2)                                                                                 \
    entry (class0::realFftSmall0), entry (class5::realFftSmall1), entry (order2::realFftSmall##Dir##2),                   \
        entry (cls::realFftSmall##Dir##3), entry (cls::realFftSmall##Dir##4), entry (cls::realFftSmall##Dir##5),          \
        entry (class5::realFftSmallScaled0), entry (class5::realFftSmallScaled1), entry (class5::realFftSmall##Dir##Scaled2), \
        entry (cls::realFftSmall##Dir##Scaled3), entry (cls::realFftSmall##Dir##Scaled4),                                  \
        entry (cls::realFftSmall##Dir##Scaled5), entry (class0::complexFftSmall0), entry (class5::complexFftSmall1),       \
        entry (cls::complexFftSmall##Dir##2), entry (cls::complexFftSmall##Dir##3), entry (cls::complexFftSmall##Dir##4),  \
        entry (cls::complexFftSmall##Dir##5), entry (cls::complexFftSmall##Dir##6), entry (class5::complexFftSmallScaled0), \
        entry (class5::complexFftSmallScaled1), entry (cls::complexFftSmall##Dir##Scaled2),                                \
        entry (cls::complexFftSmall##Dir##Scaled3), entry (cls::complexFftSmall##Dir##Scaled4),                            \
        entry (cls::complexFftSmall##Dir##Scaled5), entry (cls::complexFftSmall##Dir##Scaled6)

// Three blocks of 172 entries (5 * 24 + 2 * 26): inverse from symmetric, forward, inverse. Within
// a block, class c up to 4 starts at 24 * c, class 5 at 120 and class 6 at 146. Within a row,
// unscaled real kernels start at 0, scaled real at 6 and unscaled complex at 12; scaled complex
// start at 18 in the short rows and 19 in the long ones. Forward, class 2, scaled real order 4 is
// thus 172 + 48 + 6 + 4 = 230, class2::realFftSmallForwardScaled4. The first and third blocks hold
// the same kernels, so a change to one inverse row belongs in both.
const FftKernelEntry smallOrderKernelTable[516] = {
    // inverse from symmetric, class 0
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallInverse2),
    entry (class0::realFftSmallInverse3), entry (class0::realFftSmallInverse4), entry (class0::realFftSmallInverse5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallInverseScaled2),
    entry (class0::realFftSmallInverseScaled3), entry (class0::realFftSmallInverseScaled4), entry (class0::realFftSmallInverseScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class0::complexFftSmallInverse2),
    entry (class0::complexFftSmallInverse3), entry (class0::complexFftSmallInverse4), entry (class0::complexFftSmallInverse5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class0::complexFftSmallInverseScaled2),
    entry (class0::complexFftSmallInverseScaled3), entry (class0::complexFftSmallInverseScaled4), entry (class0::complexFftSmallInverseScaled5),
    // inverse from symmetric, class 1
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallInverse2),
    entry (class1::realFftSmallInverse3), entry (class1::realFftSmallInverse4), entry (class1::realFftSmallInverse5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallInverseScaled2),
    entry (class1::realFftSmallInverseScaled3), entry (class1::realFftSmallInverseScaled4), entry (class1::realFftSmallInverseScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class1::complexFftSmallInverse2),
    entry (class1::complexFftSmallInverse3), entry (class1::complexFftSmallInverse4), entry (class1::complexFftSmallInverse5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class1::complexFftSmallInverseScaled2),
    entry (class1::complexFftSmallInverseScaled3), entry (class1::complexFftSmallInverseScaled4), entry (class1::complexFftSmallInverseScaled5),
    // inverse from symmetric, class 2
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallInverse2),
    entry (class2::realFftSmallInverse3), entry (class2::realFftSmallInverse4), entry (class2::realFftSmallInverse5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallInverseScaled2),
    entry (class2::realFftSmallInverseScaled3), entry (class2::realFftSmallInverseScaled4), entry (class2::realFftSmallInverseScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class2::complexFftSmallInverse2),
    entry (class2::complexFftSmallInverse3), entry (class2::complexFftSmallInverse4), entry (class2::complexFftSmallInverse5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class2::complexFftSmallInverseScaled2),
    entry (class2::complexFftSmallInverseScaled3), entry (class2::complexFftSmallInverseScaled4), entry (class2::complexFftSmallInverseScaled5),
    // inverse from symmetric, class 3
    entry (class3::realFftSmall0), entry (class3::realFftSmall1), entry (class3::realFftSmallInverse2),
    entry (class3::realFftSmallInverse3), entry (class3::realFftSmallInverse4), entry (class3::realFftSmallInverse5),
    entry (class3::realFftSmallScaled0), entry (class3::realFftSmallScaled1), entry (class3::realFftSmallInverseScaled2),
    entry (class3::realFftSmallInverseScaled3), entry (class3::realFftSmallInverseScaled4), entry (class3::realFftSmallInverseScaled5),
    entry (class0::complexFftSmall0), entry (class3::complexFftSmall1), entry (class3::complexFftSmallInverse2),
    entry (class3::complexFftSmallInverse3), entry (class3::complexFftSmallInverse4), entry (class3::complexFftSmallInverse5),
    entry (class0::complexFftSmallScaled0), entry (class3::complexFftSmallScaled1), entry (class3::complexFftSmallInverseScaled2),
    entry (class3::complexFftSmallInverseScaled3), entry (class3::complexFftSmallInverseScaled4), entry (class3::complexFftSmallInverseScaled5),
    // inverse from symmetric, class 4
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallInverse2),
    entry (class4::realFftSmallInverse3), entry (class4::realFftSmallInverse4), entry (class4::realFftSmallInverse5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallInverseScaled2),
    entry (class4::realFftSmallInverseScaled3), entry (class4::realFftSmallInverseScaled4), entry (class4::realFftSmallInverseScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class4::complexFftSmallInverse2),
    entry (class4::complexFftSmallInverse3), entry (class4::complexFftSmallInverse4), entry (class4::complexFftSmallInverse5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class4::complexFftSmallInverseScaled2),
    entry (class4::complexFftSmallInverseScaled3), entry (class4::complexFftSmallInverseScaled4), entry (class4::complexFftSmallInverseScaled5),
    // inverse from symmetric, class 5
    AVX_KERNEL_ROW (class5, Inverse, class5),
    // inverse from symmetric, class 6
    AVX_KERNEL_ROW (class6, Inverse, class6),
    // forward, class 0
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallForward2),
    entry (class0::realFftSmallForward3), entry (class0::realFftSmallForward4), entry (class0::realFftSmallForward5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallForwardScaled2),
    entry (class0::realFftSmallForwardScaled3), entry (class0::realFftSmallForwardScaled4), entry (class0::realFftSmallForwardScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class0::complexFftSmallForward2),
    entry (class0::complexFftSmallForward3), entry (class0::complexFftSmallForward4), entry (class0::complexFftSmallForward5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class0::complexFftSmallForwardScaled2),
    entry (class0::complexFftSmallForwardScaled3), entry (class0::complexFftSmallForwardScaled4), entry (class0::complexFftSmallForwardScaled5),
    // forward, class 1
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallForward2),
    entry (class1::realFftSmallForward3), entry (class1::realFftSmallForward4), entry (class1::realFftSmallForward5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallForwardScaled2),
    entry (class1::realFftSmallForwardScaled3), entry (class1::realFftSmallForwardScaled4), entry (class1::realFftSmallForwardScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class1::complexFftSmallForward2),
    entry (class1::complexFftSmallForward3), entry (class1::complexFftSmallForward4), entry (class1::complexFftSmallForward5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class1::complexFftSmallForwardScaled2),
    entry (class1::complexFftSmallForwardScaled3), entry (class1::complexFftSmallForwardScaled4), entry (class1::complexFftSmallForwardScaled5),
    // forward, class 2
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallForward2),
    entry (class2::realFftSmallForward3), entry (class2::realFftSmallForward4), entry (class2::realFftSmallForward5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallForwardScaled2),
    entry (class2::realFftSmallForwardScaled3), entry (class2::realFftSmallForwardScaled4), entry (class2::realFftSmallForwardScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class2::complexFftSmallForward2),
    entry (class2::complexFftSmallForward3), entry (class2::complexFftSmallForward4), entry (class2::complexFftSmallForward5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class2::complexFftSmallForwardScaled2),
    entry (class2::complexFftSmallForwardScaled3), entry (class2::complexFftSmallForwardScaled4), entry (class2::complexFftSmallForwardScaled5),
    // forward, class 3
    entry (class3::realFftSmall0), entry (class3::realFftSmall1), entry (class3::realFftSmallForward2),
    entry (class3::realFftSmallForward3), entry (class3::realFftSmallForward4), entry (class3::realFftSmallForward5),
    entry (class3::realFftSmallScaled0), entry (class3::realFftSmallScaled1), entry (class3::realFftSmallForwardScaled2),
    entry (class3::realFftSmallForwardScaled3), entry (class3::realFftSmallForwardScaled4), entry (class3::realFftSmallForwardScaled5),
    entry (class0::complexFftSmall0), entry (class3::complexFftSmall1), entry (class3::complexFftSmallForward2),
    entry (class3::complexFftSmallForward3), entry (class3::complexFftSmallForward4), entry (class3::complexFftSmallForward5),
    entry (class0::complexFftSmallScaled0), entry (class3::complexFftSmallScaled1), entry (class3::complexFftSmallForwardScaled2),
    entry (class3::complexFftSmallForwardScaled3), entry (class3::complexFftSmallForwardScaled4), entry (class3::complexFftSmallForwardScaled5),
    // forward, class 4
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallForward2),
    entry (class4::realFftSmallForward3), entry (class4::realFftSmallForward4), entry (class4::realFftSmallForward5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallForwardScaled2),
    entry (class4::realFftSmallForwardScaled3), entry (class4::realFftSmallForwardScaled4), entry (class4::realFftSmallForwardScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class4::complexFftSmallForward2),
    entry (class4::complexFftSmallForward3), entry (class4::complexFftSmallForward4), entry (class4::complexFftSmallForward5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class4::complexFftSmallForwardScaled2),
    entry (class4::complexFftSmallForwardScaled3), entry (class4::complexFftSmallForwardScaled4), entry (class4::complexFftSmallForwardScaled5),
    // forward, class 5
    AVX_KERNEL_ROW (class5, Forward, class5),
    // forward, class 6
    AVX_KERNEL_ROW (class6, Forward, class5),
    // inverse, class 0
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallInverse2),
    entry (class0::realFftSmallInverse3), entry (class0::realFftSmallInverse4), entry (class0::realFftSmallInverse5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallInverseScaled2),
    entry (class0::realFftSmallInverseScaled3), entry (class0::realFftSmallInverseScaled4), entry (class0::realFftSmallInverseScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class0::complexFftSmallInverse2),
    entry (class0::complexFftSmallInverse3), entry (class0::complexFftSmallInverse4), entry (class0::complexFftSmallInverse5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class0::complexFftSmallInverseScaled2),
    entry (class0::complexFftSmallInverseScaled3), entry (class0::complexFftSmallInverseScaled4), entry (class0::complexFftSmallInverseScaled5),
    // inverse, class 1
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallInverse2),
    entry (class1::realFftSmallInverse3), entry (class1::realFftSmallInverse4), entry (class1::realFftSmallInverse5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallInverseScaled2),
    entry (class1::realFftSmallInverseScaled3), entry (class1::realFftSmallInverseScaled4), entry (class1::realFftSmallInverseScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class1::complexFftSmallInverse2),
    entry (class1::complexFftSmallInverse3), entry (class1::complexFftSmallInverse4), entry (class1::complexFftSmallInverse5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class1::complexFftSmallInverseScaled2),
    entry (class1::complexFftSmallInverseScaled3), entry (class1::complexFftSmallInverseScaled4), entry (class1::complexFftSmallInverseScaled5),
    // inverse, class 2
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallInverse2),
    entry (class2::realFftSmallInverse3), entry (class2::realFftSmallInverse4), entry (class2::realFftSmallInverse5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallInverseScaled2),
    entry (class2::realFftSmallInverseScaled3), entry (class2::realFftSmallInverseScaled4), entry (class2::realFftSmallInverseScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class2::complexFftSmallInverse2),
    entry (class2::complexFftSmallInverse3), entry (class2::complexFftSmallInverse4), entry (class2::complexFftSmallInverse5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class2::complexFftSmallInverseScaled2),
    entry (class2::complexFftSmallInverseScaled3), entry (class2::complexFftSmallInverseScaled4), entry (class2::complexFftSmallInverseScaled5),
    // inverse, class 3
    entry (class3::realFftSmall0), entry (class3::realFftSmall1), entry (class3::realFftSmallInverse2),
    entry (class3::realFftSmallInverse3), entry (class3::realFftSmallInverse4), entry (class3::realFftSmallInverse5),
    entry (class3::realFftSmallScaled0), entry (class3::realFftSmallScaled1), entry (class3::realFftSmallInverseScaled2),
    entry (class3::realFftSmallInverseScaled3), entry (class3::realFftSmallInverseScaled4), entry (class3::realFftSmallInverseScaled5),
    entry (class0::complexFftSmall0), entry (class3::complexFftSmall1), entry (class3::complexFftSmallInverse2),
    entry (class3::complexFftSmallInverse3), entry (class3::complexFftSmallInverse4), entry (class3::complexFftSmallInverse5),
    entry (class0::complexFftSmallScaled0), entry (class3::complexFftSmallScaled1), entry (class3::complexFftSmallInverseScaled2),
    entry (class3::complexFftSmallInverseScaled3), entry (class3::complexFftSmallInverseScaled4), entry (class3::complexFftSmallInverseScaled5),
    // inverse, class 4
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallInverse2),
    entry (class4::realFftSmallInverse3), entry (class4::realFftSmallInverse4), entry (class4::realFftSmallInverse5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallInverseScaled2),
    entry (class4::realFftSmallInverseScaled3), entry (class4::realFftSmallInverseScaled4), entry (class4::realFftSmallInverseScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class4::complexFftSmallInverse2),
    entry (class4::complexFftSmallInverse3), entry (class4::complexFftSmallInverse4), entry (class4::complexFftSmallInverse5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class4::complexFftSmallInverseScaled2),
    entry (class4::complexFftSmallInverseScaled3), entry (class4::complexFftSmallInverseScaled4), entry (class4::complexFftSmallInverseScaled5),
    // inverse, class 5
    AVX_KERNEL_ROW (class5, Inverse, class5),
    // inverse, class 6
    AVX_KERNEL_ROW (class6, Inverse, class6),
};

// Here each class keeps its forward and inverse rows side by side. Class c up to 4 starts at 48 *
// c with its inverse row 24 further on; class 5 has its rows at 240 and 266, class 6 at 292 and
// 318, for 344 entries in all. Class 3, inverse, unscaled complex order 2 is 144 + 24 + 14 = 182,
// class3::complexFftSmallInverse2. The rows repeat those of smallOrderKernelTable, so a replaced
// kernel must be changed in both tables. Too many initialisers would not compile, but too few
// would silently leave empty entries at the end.
const FftKernelEntry crossCorrelationKernelTable[344] = {
    // class 0 forward
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallForward2),
    entry (class0::realFftSmallForward3), entry (class0::realFftSmallForward4), entry (class0::realFftSmallForward5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallForwardScaled2),
    entry (class0::realFftSmallForwardScaled3), entry (class0::realFftSmallForwardScaled4), entry (class0::realFftSmallForwardScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class0::complexFftSmallForward2),
    entry (class0::complexFftSmallForward3), entry (class0::complexFftSmallForward4), entry (class0::complexFftSmallForward5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class0::complexFftSmallForwardScaled2),
    entry (class0::complexFftSmallForwardScaled3), entry (class0::complexFftSmallForwardScaled4), entry (class0::complexFftSmallForwardScaled5),
    // class 0 inverse
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallInverse2),
    entry (class0::realFftSmallInverse3), entry (class0::realFftSmallInverse4), entry (class0::realFftSmallInverse5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallInverseScaled2),
    entry (class0::realFftSmallInverseScaled3), entry (class0::realFftSmallInverseScaled4), entry (class0::realFftSmallInverseScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class0::complexFftSmallInverse2),
    entry (class0::complexFftSmallInverse3), entry (class0::complexFftSmallInverse4), entry (class0::complexFftSmallInverse5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class0::complexFftSmallInverseScaled2),
    entry (class0::complexFftSmallInverseScaled3), entry (class0::complexFftSmallInverseScaled4), entry (class0::complexFftSmallInverseScaled5),
    // class 1 forward
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallForward2),
    entry (class1::realFftSmallForward3), entry (class1::realFftSmallForward4), entry (class1::realFftSmallForward5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallForwardScaled2),
    entry (class1::realFftSmallForwardScaled3), entry (class1::realFftSmallForwardScaled4), entry (class1::realFftSmallForwardScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class1::complexFftSmallForward2),
    entry (class1::complexFftSmallForward3), entry (class1::complexFftSmallForward4), entry (class1::complexFftSmallForward5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class1::complexFftSmallForwardScaled2),
    entry (class1::complexFftSmallForwardScaled3), entry (class1::complexFftSmallForwardScaled4), entry (class1::complexFftSmallForwardScaled5),
    // class 1 inverse
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallInverse2),
    entry (class1::realFftSmallInverse3), entry (class1::realFftSmallInverse4), entry (class1::realFftSmallInverse5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallInverseScaled2),
    entry (class1::realFftSmallInverseScaled3), entry (class1::realFftSmallInverseScaled4), entry (class1::realFftSmallInverseScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class1::complexFftSmallInverse2),
    entry (class1::complexFftSmallInverse3), entry (class1::complexFftSmallInverse4), entry (class1::complexFftSmallInverse5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class1::complexFftSmallInverseScaled2),
    entry (class1::complexFftSmallInverseScaled3), entry (class1::complexFftSmallInverseScaled4), entry (class1::complexFftSmallInverseScaled5),
    // class 2 forward
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallForward2),
    entry (class2::realFftSmallForward3), entry (class2::realFftSmallForward4), entry (class2::realFftSmallForward5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallForwardScaled2),
    entry (class2::realFftSmallForwardScaled3), entry (class2::realFftSmallForwardScaled4), entry (class2::realFftSmallForwardScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class2::complexFftSmallForward2),
    entry (class2::complexFftSmallForward3), entry (class2::complexFftSmallForward4), entry (class2::complexFftSmallForward5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class2::complexFftSmallForwardScaled2),
    entry (class2::complexFftSmallForwardScaled3), entry (class2::complexFftSmallForwardScaled4), entry (class2::complexFftSmallForwardScaled5),
    // class 2 inverse
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallInverse2),
    entry (class2::realFftSmallInverse3), entry (class2::realFftSmallInverse4), entry (class2::realFftSmallInverse5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallInverseScaled2),
    entry (class2::realFftSmallInverseScaled3), entry (class2::realFftSmallInverseScaled4), entry (class2::realFftSmallInverseScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class2::complexFftSmallInverse2),
    entry (class2::complexFftSmallInverse3), entry (class2::complexFftSmallInverse4), entry (class2::complexFftSmallInverse5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class2::complexFftSmallInverseScaled2),
    entry (class2::complexFftSmallInverseScaled3), entry (class2::complexFftSmallInverseScaled4), entry (class2::complexFftSmallInverseScaled5),
    // class 3 forward
    entry (class3::realFftSmall0), entry (class3::realFftSmall1), entry (class3::realFftSmallForward2),
    entry (class3::realFftSmallForward3), entry (class3::realFftSmallForward4), entry (class3::realFftSmallForward5),
    entry (class3::realFftSmallScaled0), entry (class3::realFftSmallScaled1), entry (class3::realFftSmallForwardScaled2),
    entry (class3::realFftSmallForwardScaled3), entry (class3::realFftSmallForwardScaled4), entry (class3::realFftSmallForwardScaled5),
    entry (class0::complexFftSmall0), entry (class3::complexFftSmall1), entry (class3::complexFftSmallForward2),
    entry (class3::complexFftSmallForward3), entry (class3::complexFftSmallForward4), entry (class3::complexFftSmallForward5),
    entry (class0::complexFftSmallScaled0), entry (class3::complexFftSmallScaled1), entry (class3::complexFftSmallForwardScaled2),
    entry (class3::complexFftSmallForwardScaled3), entry (class3::complexFftSmallForwardScaled4), entry (class3::complexFftSmallForwardScaled5),
    // class 3 inverse
    entry (class3::realFftSmall0), entry (class3::realFftSmall1), entry (class3::realFftSmallInverse2),
    entry (class3::realFftSmallInverse3), entry (class3::realFftSmallInverse4), entry (class3::realFftSmallInverse5),
    entry (class3::realFftSmallScaled0), entry (class3::realFftSmallScaled1), entry (class3::realFftSmallInverseScaled2),
    entry (class3::realFftSmallInverseScaled3), entry (class3::realFftSmallInverseScaled4), entry (class3::realFftSmallInverseScaled5),
    entry (class0::complexFftSmall0), entry (class3::complexFftSmall1), entry (class3::complexFftSmallInverse2),
    entry (class3::complexFftSmallInverse3), entry (class3::complexFftSmallInverse4), entry (class3::complexFftSmallInverse5),
    entry (class0::complexFftSmallScaled0), entry (class3::complexFftSmallScaled1), entry (class3::complexFftSmallInverseScaled2),
    entry (class3::complexFftSmallInverseScaled3), entry (class3::complexFftSmallInverseScaled4), entry (class3::complexFftSmallInverseScaled5),
    // class 4 forward
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallForward2),
    entry (class4::realFftSmallForward3), entry (class4::realFftSmallForward4), entry (class4::realFftSmallForward5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallForwardScaled2),
    entry (class4::realFftSmallForwardScaled3), entry (class4::realFftSmallForwardScaled4), entry (class4::realFftSmallForwardScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class4::complexFftSmallForward2),
    entry (class4::complexFftSmallForward3), entry (class4::complexFftSmallForward4), entry (class4::complexFftSmallForward5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class4::complexFftSmallForwardScaled2),
    entry (class4::complexFftSmallForwardScaled3), entry (class4::complexFftSmallForwardScaled4), entry (class4::complexFftSmallForwardScaled5),
    // class 4 inverse
    entry (class0::realFftSmall0), entry (class0::realFftSmall1), entry (class0::realFftSmallInverse2),
    entry (class4::realFftSmallInverse3), entry (class4::realFftSmallInverse4), entry (class4::realFftSmallInverse5),
    entry (class0::realFftSmallScaled0), entry (class0::realFftSmallScaled1), entry (class0::realFftSmallInverseScaled2),
    entry (class4::realFftSmallInverseScaled3), entry (class4::realFftSmallInverseScaled4), entry (class4::realFftSmallInverseScaled5),
    entry (class0::complexFftSmall0), entry (class0::complexFftSmall1), entry (class4::complexFftSmallInverse2),
    entry (class4::complexFftSmallInverse3), entry (class4::complexFftSmallInverse4), entry (class4::complexFftSmallInverse5),
    entry (class0::complexFftSmallScaled0), entry (class0::complexFftSmallScaled1), entry (class4::complexFftSmallInverseScaled2),
    entry (class4::complexFftSmallInverseScaled3), entry (class4::complexFftSmallInverseScaled4), entry (class4::complexFftSmallInverseScaled5),
    // class 5 forward
    AVX_KERNEL_ROW (class5, Forward, class5),
    // class 5 inverse
    AVX_KERNEL_ROW (class5, Inverse, class5),
    // class 6 forward
    AVX_KERNEL_ROW (class6, Forward, class5),
    // class 6 inverse
    AVX_KERNEL_ROW (class6, Inverse, class6),
};
#undef AVX_KERNEL_ROW
} // namespace tmv::vector::fft
