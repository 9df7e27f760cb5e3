#pragma once

#include <juce_core/juce_core.h>

namespace tmv
{
class ParameterSet;

/** One channel of the microphone mixer. */
struct MixerChannelSettings
{
    static constexpr int blobBytes = 10;

    float level = 0.0f; // dB
    float pan = 0.5f;   // 0 left to 1 right
    bool solo = false;
    bool mute = false;
    bool anySolo = false; // copy of the set's any-solo flag; not stored

    /** Empty value, another kind than a memory block or fewer than 10 bytes: the default channel.
        A level or pan that is not a finite number reads as its default. */
    static MixerChannelSettings fromVar (const juce::var& value);
    juce::var toVar() const;
};

/** The global microphone mixer ('MMPa'): one channel per capsule, in capsule order, stored as an
    array of 10-byte blobs. Message thread. */
class MicrophoneMixerSettings
{
public:
    /** Most channels stored settings may have: one per capsule of the largest stored set-up. */
    static constexpr int maxChannels = 16;

    MicrophoneMixerSettings() = default;

    /** Empty value or not an array: no channels. More than maxChannels elements: refused, the
        settings stay as they were. */
    void fromVar (const juce::var& value);
    /** False for a value fromVar refuses; a stored value that is refused never replaces the one
        in force. */
    static bool isStorable (const juce::var& value);
    juce::var toVar() const;
    void readFromParameters (const ParameterSet& set);
    /** Stores under the set's write lock, then notifies the listeners of 'MMPa'. */
    void writeToParameters (ParameterSet& set) const;

    int getNumChannels() const noexcept { return channels.size(); }
    /** A copy; the default channel for an index outside the array. */
    MixerChannelSettings getChannel (int index) const noexcept;
    /** Stores the channel and updates the any-solo flag; ignored for an index outside the array. */
    void setChannel (int index, const MixerChannelSettings& channel);
    void setLevel (int index, float levelDb);
    void setPan (int index, float pan);
    void setSolo (int index, bool solo);
    void setMute (int index, bool mute);
    /** Keeps the first n channels or appends default ones, then updates the any-solo flag. */
    void resize (int n);

    bool isAnySolo() const noexcept { return anySolo; }
    /** anySolo := some channel is soloed, copied into every channel. */
    void updateAnySolo() noexcept;

private:
    juce::Array<MixerChannelSettings> channels;
    bool anySolo = false;
};
} // namespace tmv
