#pragma once

namespace tmv::vector::fft
{
/** Sine source of plans up to order 10: sin (2 pi j / 1024) for j = 0 .. 256, read-only. */
extern const float quarterSineTable[257];
} // namespace tmv::vector::fft
