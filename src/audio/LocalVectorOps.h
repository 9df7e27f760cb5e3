#pragma once

namespace tmv::localvec
{
// Stand-ins with the arguments and results of the vector library's entries, as plain loops, until
// that library lands; the audio code calls only these names, so the switch is one include.
// Lengths are samples; a length of 0 or less writes nothing. Audio thread, no allocation.

/** destination[i] = 0. */
void vectorZero (float* destination, int length) noexcept;

/** destination[i] = source[i]; the two must not overlap unless they are the same array. */
void vectorCopy (const float* source, float* destination, int length) noexcept;

/** destination[i] = source[i] x constant (linear gain). */
void vectorMultiplyConstant (const float* source, float constant, float* destination, int length) noexcept;

/** destination[i] = a[i] + b[i]; the destination may be a or b. */
void vectorAdd (const float* a, const float* b, float* destination, int length) noexcept;

/** sourceDestination[i] += source[i] x constant, the product rounded to float first. */
void vectorAddProductConstant (const float* source, float constant, float* sourceDestination, int length) noexcept;
} // namespace tmv::localvec
