#include "audio/room/TmvAirAbsorption.h"

#include "stage/render/RenderFrame.h"
#include "stage/rooms/AirAbsorptionSetting.h"

#include <cmath>

namespace tmv
{
namespace
{
constexpr double designSpeedOfSound = 330.0; // m/s; the frame's delays are at 343 m/s
constexpr double largestAmount = 100.0;      // percent either way

/** A state chunk or preset may carry any double; beyond +-100 the kernel would be enormous. */
double usableAmount (double amount) noexcept
{
    return std::isfinite (amount) ? juce::jlimit (-largestAmount, largestAmount, amount) : 0.0;
}
} // namespace

void TmvAirAbsorption::prepare (const PlaybackConfiguration& configuration)
{
    sampleRate = configuration.getSampleRate();
    transformScratch.setSize (AirAbsorptionFilter::fftSize);

    for (int c = 0; c < 2; ++c)
    {
        filters[c].useScratch (&transformScratch);
        filters[c].prepare (configuration);
        bypassers[c].prepare (configuration);
        latencyDelays[c].setSize (configuration, latencySamples);
    }
}

void TmvAirAbsorption::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        filters[c].reset();
        bypassers[c].reset();
        latencyDelays[c].clear();
    }
    filtersIdle = false;
}

double TmvAirAbsorption::effectiveDistance (std::int32_t minimumDelaySamples, std::int32_t rate,
                                            const AirAbsorptionSetting& setting) noexcept
{
    AirAbsorptionSetting clamped (setting);
    clamped.setAmount (usableAmount (setting.getAmount()));
    return clamped.effectiveDistance ((double) minimumDelaySamples / (double) rate * designSpeedOfSound);
}

void TmvAirAbsorption::updateFromFrame (const RenderFrame& frame)
{
    const auto& setting = frame.getAirAbsorption();
    const bool off = setting.isOff();

    // Switched off, the filters keep their last kernel.
    if (! off && sampleRate > 0)
    {
        const auto distance = effectiveDistance (frame.minimumDelaySamples (sampleRate), sampleRate, setting);
        for (auto& filter : filters)
            filter.buildAirAbsorptionKernel (distance);
    }

    for (auto& bypasser : bypassers)
        bypasser.setBypassed (off);
}

void TmvAirAbsorption::rebuildFromFrame (const RenderFrame& frame)
{
    updateFromFrame (frame);
    reset();
}

void TmvAirAbsorption::process (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const int numChannels = juce::jmin (2, buffer.getNumChannels());
    if (numChannels == 0 || n <= 0)
        return;

    float* channels[2] = { buffer.getWritePointer (0), buffer.getWritePointer (numChannels - 1) };

    // The left bypasser decides for both: both always receive the same targets.
    const bool processing = bypassers[0].isProcessing();
    const bool bypassed = ! processing && bypassers[0].isBypassed();

    // Filters that were not fed while the stage was off hold what they took when it was last on:
    // switched on again, they start from silence instead, as after a reset.
    if (filtersIdle && ! bypassed)
        for (auto& filter : filters)
            filter.clearHistory();
    filtersIdle = bypassed;

    if (processing)
    {
        // The latency delays take the input too, so a switch to off fades to the input itself
        // rather than to what they held when the stage was last off.
        for (int c = 0; c < numChannels; ++c)
        {
            latencyDelays[c].push (channels[c], n);
            filters[c].process (channels[c], n);
        }
    }
    else if (bypassed)
    {
        for (int c = 0; c < numChannels; ++c)
            latencyDelays[c].process (channels[c], channels[c], n);
    }
    else
    {
        // Cross-fading: the dry copy is delayed like the filtered signal, so timing never jumps.
        for (int c = 0; c < numChannels; ++c)
        {
            bypassers[c].beginBlock (channels[c], n);
            auto* dry = bypassers[c].getDryCopy();
            latencyDelays[c].process (dry, dry, n);
            filters[c].process (channels[c], n);
            bypassers[c].endBlock (channels[c], n);
        }
    }
}
} // namespace tmv
