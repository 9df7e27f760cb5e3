#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tmv
{
class MicrophoneArray;
class ParameterSet;
class SoundSourceSetup;

/** The factors with which an instance's left and right input reach one capsule or speaker. */
struct ChannelWeights
{
    float left = 0.0f;
    float right = 0.0f;
};

/** One speaker-to-capsule path with the gains of the instance's two inputs; derived, never stored. */
struct RoutingEntry
{
    std::int32_t sourceIndex = 0;
    std::int32_t capsuleIndex = 0;
    float left = 0.0f;
    float right = 0.0f;
};

/** An instance's room-simulator routing ('RSRo'): one weight pair per capsule and per speaker and
    the paths derived from them. Message thread. */
class RoomSimulatorRouting
{
public:
    static constexpr int headerBytes = 12;
    static constexpr int weightBytes = 8;

    RoomSimulatorRouting() = default;

    /** Empty value, another kind or fewer than 12 bytes: no weights. The stored channel count is
        not read back. A count cut short, negative, above the capsules or speakers a stored set-up
        may have, or beyond the blob refuses the blob: the routing stays as it was. A weight that
        is not a finite number reads as 0. Rebuilds the entries. */
    void fromVar (const juce::var& value);
    /** False for a value fromVar refuses; a stored value that is refused never replaces the one
        in force. */
    static bool isStorable (const juce::var& value);
    juce::var toVar() const;
    void readFromParameters (const ParameterSet& set);
    /** Stores under the set's write lock, then notifies the listeners of 'RSRo'. */
    void writeToParameters (ParameterSet& set) const;

    /** One entry per speaker (outer) and capsule (inner) whose two products are not both 0 (NaN
        counting as 0). */
    void buildEntries();
    /** Capsules by channel: left (1, 0), right (0, 1), centre (0.5, 0.5), others (0, 0); a stereo
        source's speakers (1, 0) and (0, 1), any other count (1, 1); two output channels. */
    void setDefaults (const MicrophoneArray& array, const SoundSourceSetup& source);
    /** True when the weight counts match the capsules and speakers and the channel count is the
        wanted one; otherwise applies the defaults and returns false. */
    bool fitsOrSetDefaults (const MicrophoneArray& array, const SoundSourceSetup& source, int wantedChannelCount);
    /** Different when the counts differ or any entry's bytes differ. */
    bool entriesDiffer (const RoomSimulatorRouting& other) const noexcept;

    const juce::Array<RoutingEntry>& getEntries() const noexcept { return entries; }
    juce::Array<ChannelWeights>& getCapsuleWeights() noexcept { return capsuleWeights; }
    const juce::Array<ChannelWeights>& getCapsuleWeights() const noexcept { return capsuleWeights; }
    juce::Array<ChannelWeights>& getSourceWeights() noexcept { return sourceWeights; }
    const juce::Array<ChannelWeights>& getSourceWeights() const noexcept { return sourceWeights; }
    std::int32_t getChannelCount() const noexcept { return channelCount; }
    void setChannelCount (std::int32_t count) noexcept { channelCount = count; }

private:
    juce::Array<RoutingEntry> entries;
    juce::Array<ChannelWeights> capsuleWeights;
    juce::Array<ChannelWeights> sourceWeights;
    std::int32_t channelCount = 2;
};

/** A source manager's view of its instance's routing: decoded from 'RSRo' and replaced by the
    defaults (and written back) whenever it no longer fits the capsules and speakers. Message thread. */
class RoutingCache
{
public:
    explicit RoutingCache (ParameterSet& instanceSet) : set (instanceSet) {}

    /** Output channel count the room simulator is prepared for; 0 until then. */
    void setWantedChannelCount (std::int32_t count) noexcept { wantedChannelCount = count; }

    const RoomSimulatorRouting& refresh (const MicrophoneArray& array, const SoundSourceSetup& source);

private:
    ParameterSet& set;
    RoomSimulatorRouting routing;
    std::int32_t wantedChannelCount = 0;
};
} // namespace tmv
