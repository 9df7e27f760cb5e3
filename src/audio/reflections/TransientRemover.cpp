#include "audio/reflections/TransientRemover.h"

#include <cmath>

namespace tmv
{
namespace
{
const float makeUpGain = std::pow (10.0f, 0.4f);

// Per-sample factor by which a follower's distance to its input shrinks, reaching 1 % after the
// given time in ms; formed in double from the float product of rate (Hz) and time (ms).
float followerCoefficient (float sampleRate, float milliseconds) noexcept
{
    const float product = sampleRate * milliseconds;
    return (float) std::exp (std::log (0.01) / ((double) product * 0.001));
}
} // namespace

float TransientRemover::getMakeUpGain() noexcept
{
    return makeUpGain;
}

void TransientRemover::prepare (float sampleRate) noexcept
{
    peakAttack = 0.0f;
    peakRelease = followerCoefficient (sampleRate, 100.0f);
    slowAttack = followerCoefficient (sampleRate, 100.0f);
    slowRelease = followerCoefficient (sampleRate, 100.0f);
}

void TransientRemover::process (const float* source, float* destination, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float x = source[i];
        const float a = std::abs (x);

        if (peakEnvelope < a)
            peakEnvelope = a;
        else
            peakEnvelope = (peakEnvelope - a) * peakRelease + a;

        if (slowEnvelope < a)
            slowEnvelope = (slowEnvelope - a) * slowAttack + a;
        else
            slowEnvelope = (slowEnvelope - a) * slowRelease + a;

        const float ratio = peakEnvelope == slowEnvelope ? 1.0f : peakEnvelope / slowEnvelope;
        destination[i] = makeUpGain * x / ratio;
    }
}
} // namespace tmv
