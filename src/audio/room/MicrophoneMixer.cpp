/*
 * Turns the stored mixer settings into ramped left and right gains and adds the capsule channels
 * into the output with them. Settings travel from the global parameter set through
 * handleParameterChanges to each channel's ramp targets, which the audio side follows. Within a
 * block, clearChannels comes first, then the channels are filled through channel(), then mixInto
 * sums them. Settings and channel count change under the settings lock.
 */
#include "audio/room/MicrophoneMixer.h"

#include "audio/dsp/LocalVectorOps.h"
#include "audio/dsp/PanLaw.h"
#include "audio/dsp/RampedBlocks.h"
#include "stage/render/RenderFrame.h"
#include "state/ParameterLevels.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"

#include <cmath>

namespace tmv
{
namespace
{
constexpr double highestChannelLevelDb = 12.0; // the top of a channel's fader
} // namespace

float channelGain (const MixerChannelSettings& settings, int side) noexcept
{
    // A stored level comes unchecked from state chunks and presets: within the fader's
    // -100..12 dB, a non-finite one at its 0 dB default.
    const double level = std::isfinite (settings.level)
                             ? juce::jlimit (lowestLevelDb, highestChannelLevelDb, (double) settings.level)
                             : 0.0;
    const float g = decibelsToGain (level);
    // A pan outside 0..1 would give a negative share and a NaN square root.
    const float pan = std::isnan (settings.pan) ? 0.5f : juce::jlimit (0.0f, 1.0f, settings.pan);
    // The two sides take complementary shares: pan 0.25 gives the left 0.75 and the right 0.25,
    // and the pan law turns each share into a gain.
    const float x = side == 0 ? 1.0f - pan : pan;
    const float p = getPanLaw().gain (x);
    const float muteFactor = settings.mute ? 0.0f : 1.0f;
    // One soloed channel silences all that are not soloed. The factors multiply, so mute wins over
    // solo on the same channel.
    const float soloFactor = settings.anySolo && ! settings.solo ? 0.0f : 1.0f;
    return p * g * muteFactor * soloFactor;
}

MixerChannelGains::MixerChannelGains()
{
    // Targets must be set before the jump, or the ramps would not stand at the default gains.
    setSettings (settings);
    reset();
}

void MixerChannelGains::setSettings (const MixerChannelSettings& newSettings) noexcept
{
    settings = newSettings;
    left.setTarget (channelGain (settings, 0));
    right.setTarget (channelGain (settings, 1));
}

void MixerChannelGains::setRampLength (float samples) noexcept
{
    left.setRampLength (samples);
    right.setRampLength (samples);
}

void MixerChannelGains::reset() noexcept
{
    left.jumpToTarget();
    right.jumpToTarget();
}

void MixerChannelGains::mixInto (const float* channel, juce::AudioBuffer<float>& output, int n) noexcept
{
    const int numOutputs = output.getNumChannels();

    // With a single output channel only the left side is added; the right is dropped, not folded
    // in.
    if (numOutputs > 0)
        addScaledRamped (output.getWritePointer (0), channel, left, n);

    if (numOutputs > 1)
        addScaledRamped (output.getWritePointer (1), channel, right, n);
}

MicrophoneMixer::MicrophoneMixer (ParameterSet& globalParameters)
    : global (globalParameters),
      buffer (0, 0)
{
    addParameterId (Parameters::microphoneMixerParameters.id);
    global.getListeners().addListener (this);
}

MicrophoneMixer::~MicrophoneMixer()
{
    leaveAllLists();
}

float MicrophoneMixer::rampSamples() const noexcept
{
    // A ramp of 0.2 s: 9600 samples at 48 kHz, 8820 at 44.1 kHz.
    return (float) juce::roundToInt (0.2 * (double) configuration.getSampleRate());
}

void MicrophoneMixer::sizeBuffer()
{
    const int blockSize = juce::jmax (0, (int) configuration.getBlockSize());

    // The buffer's sample count is also the distance between channels in a scratch, so it has to
    // equal the block size even when the buffer's own samples go unused.
    if (buffer.getNumChannels() != channels.size() || buffer.getNumSamples() != blockSize)
        buffer.setSize (channels.size(), blockSize);
}

void MicrophoneMixer::prepare (const PlaybackConfiguration& newConfiguration)
{
    const juce::ScopedLock sl (settingsLock);
    AudioProcessingComponent::prepare (newConfiguration);

    for (auto* c : channels)
        c->setRampLength (rampSamples());

    // A longer block or another rate must reach the buffer before processing resumes.
    sizeBuffer();
    // Takes the settings lock a second time on this thread, which works because
    // juce::CriticalSection is re-entrant.
    handleParameterChanges();
}

void MicrophoneMixer::reset() noexcept
{
    for (auto* c : channels)
        c->reset();
}

void MicrophoneMixer::rebuildFromFrame (const RenderFrame& frame)
{
    const juce::ScopedLock sl (settingsLock);
    const int count = frame.getCapsuleWeights().size();

    if (count == channels.size())
        return;

    // Channels leave and join at the end, so the remaining ones keep their index and the state of
    // their ramps.
    while (channels.size() > count)
        channels.removeLast();

    while (channels.size() < count)
    {
        auto* c = channels.add (new MixerChannelGains());
        c->setRampLength (rampSamples());
    }

    sizeBuffer();
    // Channels just added hold default settings until this gives them their stored ones.
    handleParameterChanges();
}

void MicrophoneMixer::handleParameterChanges()
{
    const juce::ScopedLock sl (settingsLock);
    settings.readFromParameters (global);

    for (int i = 0; i < channels.size(); ++i)
        channels.getUnchecked (i)->setSettings (settings.getChannel (i));
}

void MicrophoneMixer::clearChannels (int n) noexcept
{
    // In a scratch the channels lie back to back, so clearing more than a block would run into the
    // next channel or past the end.
    n = juce::jmin (n, buffer.getNumSamples());
    if (scratch == nullptr)
    {
        buffer.clear (0, n);
        return;
    }

    for (int i = 0; i < buffer.getNumChannels(); ++i)
        localvec::vectorZero (channel (i), n);
}

void MicrophoneMixer::mixInto (juce::AudioBuffer<float>& output, int n) noexcept
{
    const int numChannels = juce::jmin (channels.size(), buffer.getNumChannels());

    for (int i = 0; i < numChannels; ++i)
        channels.getUnchecked (i)->mixInto (channel (i), output, n);
}
} // namespace tmv
