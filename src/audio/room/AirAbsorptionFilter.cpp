#include "audio/room/AirAbsorptionFilter.h"

#include "audio/room/AirAbsorptionFrequencyResponse.h"
#include "vector/kernels/dispatch/VectorLibrary.h"

namespace tmv
{
namespace
{
constexpr std::int32_t designLength = AirAbsorptionFilter::taps;
constexpr std::int32_t bins = (designLength + 2) / 2; // 0 Hz .. fs/2
constexpr std::int32_t centre = AirAbsorptionFilter::fftSize / 4;
} // namespace

void AirAbsorptionFilter::prepare (const PlaybackConfiguration& newConfiguration)
{
    configuration.copyFrom (newConfiguration);
    convolver.prepare (configuration.getBlockSize());
    designFft.setSize (designLength);
    response.setSize (2 * bins);
    kernel.setSize (designLength);
    rotated.setSize (designLength);

    if (designed)
        buildAirAbsorptionKernel (designedDistance);
}

void AirAbsorptionFilter::buildAirAbsorptionKernel (double distance) noexcept
{
    const auto sampleRate = configuration.getSampleRate();

    if (sampleRate <= 0 || ! designFft.isReady() || response.size() != 2 * bins || kernel.size() != designLength
        || rotated.size() != designLength)
        return;

    // Vector statuses are not checked: the lengths are the fixed 128 and the buffers were sized above.
    AirAbsorptionFrequencyResponse absorption;
    absorption.setDistance (distance);

    // Zero phase from 0 Hz to fs/2: real bins, imaginary parts 0.
    const auto spacing = (float) ((double) (sampleRate / 2) / (double) (bins - 1)); // Hz
    response.clear();
    for (std::int32_t i = 0; i < bins; ++i)
        response.data()[2 * i] = absorption.getGain ((float) i * spacing);

    designFft.inverseFromSymmetric (response.data(), kernel.data());

    // The zero-phase response is centred on sample 0; moving it to the middle makes it causal
    // with 64 samples of delay.
    vector::vectorCopy (kernel.data() + centre, rotated.data(), designLength - centre);
    vector::vectorCopy (kernel.data(), rotated.data() + (designLength - centre), centre);
    vector::vectorHammingWindow (rotated.data(), kernel.data(), designLength);

    convolver.setKernel (kernel.data());
    designedDistance = distance;
    designed = true;
}

void AirAbsorptionFilter::reset() noexcept
{
    convolver.reset();
}
} // namespace tmv
