/*
 * Turns the gain and delay offsets into ramp targets for two delay lines and runs each stereo
 * block through them. Parameter changes only move targets, in handleParameterChanges; process
 * picks them up at the next block and either hands back the input, feeds the rings and hands back
 * the input, or computes into output. The returned reference is thus the caller's buffer or one
 * that a later call overwrites.
 */
#include "audio/path/InputOffset.h"

#include "audio/dsp/RampedBlocks.h"
#include "state/ParameterSet.h"

namespace tmv
{
namespace
{
constexpr auto gainOffsetId = fourCharCode ("GoLR");
constexpr auto delayOffsetId = fourCharCode ("DoLR");
constexpr auto inputOffsetBypassId = fourCharCode ("IOBy");

constexpr float gainRampMs = 200.0f;
constexpr float delayRampMsPerSample = 3.0f;
} // namespace

InputOffset::InputOffset (ParameterSet& instanceParameters)
    : parameters (instanceParameters)
{
    for (auto* line : { &delays.left, &delays.right })
    {
        line->setMaximumDelay (maxDelayMs);
        line->setRampTimes (gainRampMs, delayRampMsPerSample);
    }

    bypass.setListener (this);
    children.add (delays);
    children.add (bypass);

    for (auto id : { gainOffsetId, delayOffsetId, inputOffsetBypassId })
        addParameterId (id);

    handleParameterChanges();
    parameters.getListeners().addListener (this);
}

InputOffset::~InputOffset()
{
    // Timer and registrations end while the members their callbacks use still exist; the base
    // destructors run only after those members are gone.
    stopTimer();
    leaveAllLists();
    bypass.setListener (nullptr);
}

void InputOffset::prepare (const PlaybackConfiguration& newConfiguration)
{
    AudioProcessingComponent::prepare (newConfiguration);

    for (auto* line : { &delays.left, &delays.right })
    {
        line->setMaximumDelay (maxDelayMs);
        line->setRampTimes (gainRampMs, delayRampMsPerSample);
    }

    children.prepareAll (configuration);
    output.setSize (2, juce::jmax (1, configuration.getBlockSize()), false, true, true);
    // Delays are counted in samples, so a new rate needs new targets. They are set before the
    // reset, which jumps the ramps to them; the other order would leave ramps running from the old
    // values.
    handleParameterChanges();
    reset();
}

void InputOffset::reset() noexcept
{
    children.resetAll();
}

void InputOffset::handleParameterChanges()
{
    setting.readFromParameters (parameters);
    const auto fs = (double) configuration.getSampleRate();

    for (int c = 0; c < 2; ++c)
    {
        auto& line = delays.getChannel (c);
        const auto ms = (double) juce::jmin (setting.channelDelayMs (c), maxDelayMs);
        // At 48000 Hz an offset of 2 ms gives 96 samples, and one of 20 ms is cut to 15 ms, or 720
        // samples.
        line.setDelaySamples (juce::roundToInt (fs * ms * 0.001));
        line.setGain (setting.channelGain (c));
    }

    bypass.setBypassed (parameters.getBool (inputOffsetBypassId));
}

const juce::AudioBuffer<float>& InputOffset::process (const juce::AudioBuffer<float>& input, int n) noexcept
{
    if (bypass.isBypassed())
        return input;

    // Must precede getState: it stores the state read below and, when a fade back begins, has
    // bypassStateChanged empty the rings before this block uses them.
    bypass.beginBlock (input, n);

    // The result would be a copy of the input; the rings only keep what a later offset reads.
    // From 0 the delay rises by under one sample per sample, so its reads never reach further
    // back than the sample before the rise: only the block's last sample need be kept then.
    if (bypass.getState() == Bypasser::processing && isOffsetNeutral())
    {
        for (int c = 0; c < 2; ++c)
        {
            auto& line = delays.getChannel (c);
            auto& ring = line.getRing();
            const auto kept = line.getDelay().getRampLength() > 1.0f ? juce::jmin (n, 1) : n;
            // Both advances add up to n, so the ring moves as far as in a computed block. With n =
            // 512 and one sample kept, it skips 511 and writes the last.
            ring.advance (n - kept);
            ring.write (input.getReadPointer (c) + n - kept, kept);
            ring.advance (kept);
        }

        return input;
    }

    for (int c = 0; c < 2; ++c)
    {
        auto& line = delays.getChannel (c);
        auto* destination = output.getWritePointer (c);
        delayWithRampedDelay (destination, input.getReadPointer (c), line.getRing(), line.getDelay(), n);
        applyRampedGain (destination, line.getGain(), n);
    }

    bypass.endBlock (output, n);
    return output;
}

bool InputOffset::isOffsetNeutral() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        auto& delay = delays.getChannel (c).getDelay();
        auto& gain = delays.getChannel (c).getGain();
        delay.update();
        gain.update();

        // The exact comparison with 1 holds because channelGain gives exactly 1 for a zero offset.
        if (delay.isRamping() || gain.isRamping() || juce::roundToInt (delay.getAppliedTarget()) != 0
            || gain.getAppliedTarget() != 1.0f)
            return false;
    }

    return true;
}

void InputOffset::bypassStateChanged()
{
    // While bypassed, process returns before feeding the rings, so they still hold sound from
    // before the bypass.
    if (bypass.getState() == Bypasser::fadingToProcessing)
        delays.reset();
}
} // namespace tmv
