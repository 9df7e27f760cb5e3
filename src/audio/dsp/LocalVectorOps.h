#pragma once

namespace tmv::localvec
{
// The vector library's element-wise entries as the audio stages call them: int lengths in
// samples, no status (a length of 0 or less writes nothing), dispatched to the processor class in
// force. A destination may be exactly one of the sources; no other overlap. Any thread, no
// allocation, no lock.

/** destination[i] = 0. */
void vectorZero (float* destination, int length) noexcept;

/** destination[i] = source[i]; the two must not overlap unless they are the same array. */
void vectorCopy (const float* source, float* destination, int length) noexcept;

/** destination[i] = source[i] x constant (linear gain). */
void vectorMultiplyConstant (const float* source, float constant, float* destination, int length) noexcept;

/** destination[i] = a[i] + b[i]; the destination may be a or b. */
void vectorAdd (const float* a, const float* b, float* destination, int length) noexcept;

/** sourceDestination[i] += source[i] x constant (fused, rounded once, on processors with FMA). */
void vectorAddProductConstant (const float* source, float constant, float* sourceDestination, int length) noexcept;
} // namespace tmv::localvec
