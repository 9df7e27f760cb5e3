#pragma once

#include "audio/path/InputOffsetSetting.h"

#include <cstdint>

namespace tmv
{
/** Measures how much louder (dB) and how much earlier (ms) the left channel of a stereo capture
    is than the right one, as the input-offset stage's setting.

    Gain: t = (peak ratio + RMS ratio) / 2 of left over right, 20 log10 t limited to -20..20 dB
    (-20 when t is not above 0 or not a number). Delay: the right channel, scaled by t limited to
    0.1..10, is correlated with the left over lags of -15 ms to +25 ms, both taken from 15 ms into
    the capture on; the first maximum gives the right channel's lag, 0 beyond +-6 ms, rounded to
    0.1 ms (halves upwards).

    right is scaled in place; n samples per channel, sampleRate in Hz. Allocates its work buffers
    (analysing thread, never the audio thread). n or sampleRate below 1 gives 0 dB and 0 ms. */
InputOffsetSetting analyseInputOffset (const float* left, float* right, std::int32_t n, std::int32_t sampleRate);
} // namespace tmv
