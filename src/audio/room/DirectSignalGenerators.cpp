/*
 * Renders the direct sound in one of three ways: silence, a plain copy of the input with a ramped
 * level, or a delayed and scaled feed per path into the microphone mixer. In the last case a
 * frame's paths become delay and gain targets through setPath, and render runs the router's inputs
 * through delay rings towards those targets. Paths whose inputs differ by just a factor share one
 * ring. rebuildFromFrame has to size the channels and the ring owners before render produces
 * anything.
 */
#include "audio/room/DirectSignalGenerators.h"

#include "audio/dsp/RampedBlocks.h"
#include "audio/room/MicrophoneMixer.h"
#include "audio/room/RoomSimulatorInputRouter.h"
#include "stage/render/RenderFrame.h"

namespace tmv
{
namespace
{
void clearOutput (juce::AudioBuffer<float>& output, int n) noexcept
{
    // A buffer already flagged as cleared is not written again.
    if (! output.hasBeenCleared())
        output.clear (0, n);
}
} // namespace

void InactiveDirectSignalGenerator::render (const juce::AudioBuffer<float>&, const RoomSimulatorInputRouter&,
                                            MicrophoneMixer&, juce::AudioBuffer<float>& output, int n) noexcept
{
    clearOutput (output, n);
}

void NoPositioningDirectSignalGenerator::prepare (const PlaybackConfiguration& newConfiguration)
{
    AudioProcessingComponent::prepare (newConfiguration);
    // The level glides over 0.2 s, which is 9600 samples at 48 kHz.
    levelRamp.setRampLength ((float) juce::roundToInt (0.2 * (double) configuration.getSampleRate()));
}

void NoPositioningDirectSignalGenerator::reset() noexcept
{
    levelRamp.jumpToTarget();
}

void NoPositioningDirectSignalGenerator::render (const juce::AudioBuffer<float>& input, const RoomSimulatorInputRouter&,
                                                 MicrophoneMixer&, juce::AudioBuffer<float>& output, int n) noexcept
{
    const int numChannels = juce::jmin (2, output.getNumChannels());

    for (int c = 0; c < numChannels; ++c)
    {
        // Output channels beyond the input's count repeat its last channel, so a mono input feeds
        // both left and right.
        const float* source = input.getReadPointer (juce::jmin (c, input.getNumChannels() - 1));
        float* destination = output.getWritePointer (c);

        if (source != destination)
            juce::FloatVectorOperations::copy (destination, source, n);
    }

    applyRampedGainToBuffer (output, levelRamp, n);
}

SingleChannelDirectSignalGenerator::SingleChannelDirectSignalGenerator()
{
    delayLine.setMaximumDelay (100.0f);
    delayLine.setRampTimes (200.0f, 5.0f);
}

void SingleChannelDirectSignalGenerator::prepare (const PlaybackConfiguration& newConfiguration)
{
    AudioProcessingComponent::prepare (newConfiguration);
    delayLine.setConfiguration (configuration);
    delayLine.prepare (configuration);

    // The ring's limit is read after the delay line is prepared, since delayTargetFor clamps to
    // it. Targets are published before the jumps so that playback starts at the right delay and
    // gain instead of gliding there.
    const juce::SpinLock::ScopedLockType sl (lock);
    largestDelay = delayLine.getRing().getMaximumDelay();
    publishTargets();
    delayLine.getDelay().jumpToTarget();
    delayLine.getGain().jumpToTarget();
}

std::int32_t SingleChannelDirectSignalGenerator::delayTargetFor (std::int32_t sampleRate) const noexcept
{
    const auto d = juce::roundToInt (distance * SourceCapsulePath::secondsPerMetre * (float) sampleRate);
    // The nearest path's delay is rounded along the frame's path (ms in float, then double), so it
    // may exceed d by one sample: a negative delay would read ahead of the ring's write position.
    const auto m = juce::roundToInt ((double) nearestMs * 0.001 * (double) sampleRate);
    // Subtracting the nearest path's delay removes the travel time common to all paths and keeps
    // their differences: d = 700 and m = 480 give 220 samples. With d = 480 and m = 481 the result
    // of -1 becomes 0.
    return juce::jlimit (0, largestDelay, d - m);
}

// Called with the lock held, because it reads the distance, gain and level that setPath and
// setLevel change under it.
void SingleChannelDirectSignalGenerator::publishTargets() noexcept
{
    delayLine.setDelaySamples (delayTargetFor (configuration.getSampleRate()));
    delayLine.setGain (level * distanceGain);
}

void SingleChannelDirectSignalGenerator::setPath (const SourceCapsulePath& path, float nearestDelayMs)
{
    // Worked out before locking to keep the lock short. A path without reflections is not asked
    // for its direct distance and takes the default values instead.
    const auto direct = path.reflections.isEmpty() ? DistanceAndGain {} : path.directDistanceAndGain();

    const juce::SpinLock::ScopedLockType sl (lock);
    distance = direct.distance;
    distanceGain = direct.gain;
    nearestMs = nearestDelayMs;
    publishTargets();
}

void SingleChannelDirectSignalGenerator::setLevel (float newLevel)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    level = newLevel;
    // The level has no bearing on the delay, so just the gain target is renewed, with the distance
    // gain kept from the last setPath.
    delayLine.setGain (level * distanceGain);
}

float nearestDirectDelayMs (const RenderFrame& frame) noexcept
{
    // This start value is also the result for a frame without paths, and a cap for delays above 10
    // s.
    float minimumMs = 10000.0f;

    for (int i = 0; i < frame.getNumPaths(); ++i)
        minimumMs = juce::jmin (minimumMs, frame.getPath (i)->directDelayMs());

    return minimumMs;
}

void BasicDirectSignalGenerator::prepare (const PlaybackConfiguration& newConfiguration)
{
    AudioProcessingComponent::prepare (newConfiguration);
    channels.setConfiguration (configuration);
    channels.prepare (configuration);
}

void BasicDirectSignalGenerator::rebuildFromFrame (const RenderFrame& frame)
{
    channels.setNumChannels (frame.getNumPaths());
    // One owner slot per channel, allocated here so that render has no need to resize; -1 means
    // the path has no ring in this block.
    ringOwners.assign ((size_t) channels.getNumChannels(), -1);
    updateFromFrame (frame);
}

void BasicDirectSignalGenerator::updateFromFrame (const RenderFrame& frame)
{
    // The minimum is taken over the whole frame and handed to every channel. A separate reference
    // per channel would destroy the arrival differences between paths.
    const float nearestMs = nearestDirectDelayMs (frame);
    const int count = juce::jmin (channels.getNumChannels(), frame.getNumPaths());

    for (int i = 0; i < count; ++i)
        channels.getChannel (i).setPath (*frame.getPath (i), nearestMs);
}

void BasicDirectSignalGenerator::render (const juce::AudioBuffer<float>&, const RoomSimulatorInputRouter& router,
                                         MicrophoneMixer& mixer, juce::AudioBuffer<float>& output, int n) noexcept
{
    const auto& entries = router.getEntries();
    const int count = juce::jmin (channels.getNumChannels(), entries.size(), (int) ringOwners.size());
    const int numMixerChannels = mixer.getChannelBuffer().getNumChannels();

    for (int i = 0; i < count; ++i)
    {
        // Reset before the capsule check, so a path skipped for an invalid capsule neither lends
        // its ring nor advances it.
        ringOwners[(size_t) i] = -1;
        const int capsule = entries.getReference (i).capsuleIndex;

        if (! juce::isPositiveAndBelow (capsule, numMixerChannels))
            continue;

        auto owner = i;
        auto scale = 1.0f;

        for (int j = 0; j < i; ++j)
        {
            // Just paths that own their ring wrote to it in this block, so borrowers and skipped
            // paths cannot be lenders.
            if (ringOwners[(size_t) j] != j)
                continue;

            const auto k = RoomSimulatorInputRouter::inputScale (entries.getReference (j), entries.getReference (i));

            // A positive factor means path i's input can be had from path j's ring. If path 2 gets
            // 0.5 from path 0, it reads ring 0 at scale 0.5 and writes nothing.
            if (k > 0.0f)
            {
                owner = j;
                scale = k;
                break;
            }
        }

        ringOwners[(size_t) i] = owner;
        auto& ring = channels.getChannel (owner).getDelayLine().getRing();

        // An owner writes before its own read below, and later borrowers have higher indices, so
        // they find the block already in the ring.
        if (owner == i)
            ring.write (router.inputForPath (i), n);

        // A borrower shares the samples alone: delay and gain still come from its own line, so
        // each path keeps its own ramps.
        auto& line = channels.getChannel (i).getDelayLine();
        addWrittenDelayedWithRamps (mixer.channel (capsule), ring, line.getDelay(), line.getGain(), scale, n);
    }

    // After the last reader: each written ring moves on once.
    for (int i = 0; i < count; ++i)
        if (ringOwners[(size_t) i] == i)
            channels.getChannel (i).getDelayLine().getRing().advance (n);

    // The sound has gone to the mixer's capsule channels, so the direct output itself stays
    // silent.
    clearOutput (output, n);
}

void BasicDirectSignalGenerator::setLevel (float level) noexcept
{
    for (int i = 0; i < channels.getNumChannels(); ++i)
        channels.getChannel (i).setLevel (level);
}

std::unique_ptr<DirectSignalGeneratorBase> createDirectSignalGenerator (int type)
{
    if (type == 0)
        return std::make_unique<InactiveDirectSignalGenerator>();

    if (type == 2)
        return std::make_unique<NoPositioningDirectSignalGenerator>();

    // Any type other than 0 and 2, including 1 and unknown values, gets the positioned generator,
    // so the result is never null.
    return std::make_unique<BasicDirectSignalGenerator>();
}
} // namespace tmv
