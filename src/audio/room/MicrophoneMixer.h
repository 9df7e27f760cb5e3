#pragma once

#include "audio/dsp/AudioProcessingComponent.h"
#include "audio/dsp/RampedValue.h"
#include "stage/microphones/MicrophoneMixerSettings.h"
#include "stage/render/RoomRenderComponent.h"
#include "state/AsyncParameterListener.h"

namespace tmv
{
class ParameterSet;

/** Linear gain of one mixer channel into one output side (0 left, 1 right): its level (dB,
    clamped to -100..12, NaN as 0; at -100 dB exactly 0), the pan law of its side's share (pan
    clamped to 0..1), its mute and the solo state of all channels. Any thread. */
float channelGain (const MixerChannelSettings& settings, int side) noexcept;

/** The two ramped side gains (linear) of one microphone channel.

    Targets are published by setSettings on the message or preparing thread and taken at the start
    of the audio thread's next mixInto (RampedValue), so a ramp is never seen half-updated. */
class MixerChannelGains
{
public:
    /** Stands at the default settings' gains at once. */
    MixerChannelGains();

    /** New settings; both side targets follow over the ramp length. */
    void setSettings (const MixerChannelSettings& newSettings) noexcept;
    /** Ramp length in samples of both sides (preparing thread). */
    void setRampLength (float samples) noexcept;
    /** Both sides jump to their targets. */
    void reset() noexcept;

    /** Audio thread: output channel 0 += channel x left gain, channel 1 += channel x right gain. */
    void mixInto (const float* channel, juce::AudioBuffer<float>& output, int n) noexcept;

    const MixerChannelSettings& getSettings() const noexcept { return settings; }
    RampedValue& getSide (int side) noexcept { return side == 0 ? left : right; }

private:
    RampedValue left;
    RampedValue right;
    MixerChannelSettings settings;
};

/** Mixes the microphone channels (one per capsule) into the stereo output with the levels, pans,
    solo and mute of the global 'MMPa'.

    The channel count and the channel buffer change only in prepare and in a rebuild (while the room
    simulator is suspended or silent); the gains follow 'MMPa' on the message thread (100 ms
    listener) and in prepare, both under the settings lock, which the audio thread never takes.
    clearChannels, channel and mixInto run on the audio thread. */
class MicrophoneMixer : public AudioProcessingComponent,
                        public AsyncParameterListener,
                        public RoomRenderComponent
{
public:
    /** Listens to 'MMPa' of the global set; no channels yet. Message thread. */
    explicit MicrophoneMixer (ParameterSet& globalParameters);
    ~MicrophoneMixer() override;

    /** Ramp lengths for the rate, the channel buffer for the block size, then the settings. */
    void prepare (const PlaybackConfiguration& newConfiguration) override;
    void reset() noexcept override;

    /** Brings the channels to the frame's capsule count; an equal count changes nothing. */
    void rebuildFromFrame (const RenderFrame& frame) override;
    /** The gains follow 'MMPa' only through the listener. */
    void updateFromFrame (const RenderFrame&) override {}

    /** Re-reads 'MMPa' into every channel's gains. */
    void handleParameterChanges() override;

    /** Audio thread: zeroes the first n samples of every channel. */
    void clearChannels (int n) noexcept;
    /** Audio thread: the samples of a capsule's channel. */
    float* channel (int capsuleIndex) noexcept
    {
        return scratch != nullptr ? scratch + (size_t) capsuleIndex * (size_t) buffer.getNumSamples()
                                  : buffer.getWritePointer (capsuleIndex);
    }
    /** Audio thread: the channels live in the given storage of getScratchFloats() floats (channel
        i from i x the block size on) instead of the mixer's own buffer, until it is called again
        with null. What the channels hold is only ever wanted within one block, from clearChannels
        to mixInto. */
    void useScratch (float* storage) noexcept { scratch = storage; }
    /** Floats the channels take in a scratch: channels x block size. */
    int getScratchFloats() const noexcept { return buffer.getNumChannels() * buffer.getNumSamples(); }
    /** Audio thread: adds every channel into both output channels with its side gains. */
    void mixInto (juce::AudioBuffer<float>& output, int n) noexcept;

    int getNumChannels() const noexcept { return channels.size(); }
    MixerChannelGains& getChannelGains (int index) noexcept { return *channels.getUnchecked (index); }
    /** The mixer's own channel storage: the channels' shape, and the last block's channels when
        that block used no scratch. */
    const juce::AudioBuffer<float>& getChannelBuffer() const noexcept { return buffer; }
    const MicrophoneMixerSettings& getSettings() const noexcept { return settings; }

private:
    void sizeBuffer();
    float rampSamples() const noexcept;

    ParameterSet& global;
    juce::OwnedArray<MixerChannelGains> channels;
    MicrophoneMixerSettings settings;
    juce::AudioBuffer<float> buffer;
    float* scratch = nullptr; // audio thread: in place of the buffer's channels while set
    juce::CriticalSection settingsLock;
};
} // namespace tmv
