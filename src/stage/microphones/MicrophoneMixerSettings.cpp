/*
 * Converts the mixer's channels to and from the array of blobs kept in the parameter set, and
 * edits single channels by index. Reading replaces the whole list or leaves it untouched; writing
 * encodes it afresh. The any-solo flag is derived rather than stored, so each path that changes
 * the list or a solo flag ends in updateAnySolo.
 */
#include "stage/microphones/MicrophoneMixerSettings.h"

#include "stage/geometry/SceneBlob.h"
#include "stage/microphones/MicrophoneArray.h"
#include "state/ParameterDescriptor.h"
#include "state/ParameterSet.h"

namespace tmv
{
namespace
{
constexpr std::int32_t parameterId = fourCharCode ("MMPa");
// One mixer channel belongs to each capsule, so raising either limit alone stops the build.
static_assert (MicrophoneMixerSettings::maxChannels == MicrophoneArray::maxCapsules);
} // namespace

MixerChannelSettings MixerChannelSettings::fromVar (const juce::var& value)
{
    MixerChannelSettings channel;
    const auto* blob = blobToDecode (value, blobBytes);
    if (blob == nullptr)
        return channel;

    const MixerChannelSettings defaults;
    juce::MemoryInputStream in (*blob, false);
    // Same order as in toVar: two floats and two one-byte flags, 4 + 4 + 1 + 1 = 10 bytes.
    channel.level = finiteOr (in.readFloat(), defaults.level);
    channel.pan = finiteOr (in.readFloat(), defaults.pan);
    channel.solo = in.readBool();
    channel.mute = in.readBool();
    return channel;
}

juce::var MixerChannelSettings::toVar() const
{
    juce::MemoryOutputStream out;
    out.writeFloat (level);
    out.writeFloat (pan);
    out.writeBool (solo);
    out.writeBool (mute);
    return blobVar (out);
}

bool MicrophoneMixerSettings::isStorable (const juce::var& value)
{
    const auto* elements = isEmptySceneValue (value) ? nullptr : value.getArray();
    // A value that is no array passes, because fromVar reads it as no channels; 16 elements pass,
    // 17 do not.
    return elements == nullptr || elements->size() <= maxChannels;
}

void MicrophoneMixerSettings::fromVar (const juce::var& value)
{
    const auto* elements = isEmptySceneValue (value) ? nullptr : value.getArray();
    if (elements == nullptr)
    {
        channels.clear();
        updateAnySolo();
        return;
    }

    // Checked before the list is cleared, so a refusal loses nothing.
    if (elements->size() > maxChannels)
        return;

    channels.clearQuick();
    for (const auto& element : *elements)
        channels.add (MixerChannelSettings::fromVar (element));
    updateAnySolo();
}

juce::var MicrophoneMixerSettings::toVar() const
{
    juce::Array<juce::var> elements;
    for (const auto& channel : channels)
        elements.add (channel.toVar());
    return juce::var (elements);
}

void MicrophoneMixerSettings::readFromParameters (const ParameterSet& set)
{
    fromVar (set.getValue (parameterId));
}

void MicrophoneMixerSettings::writeToParameters (ParameterSet& set) const
{
    set.setValue (parameterId, toVar(), true);
}

MixerChannelSettings MicrophoneMixerSettings::getChannel (int index) const noexcept
{
    if (! juce::isPositiveAndBelow (index, channels.size()))
        return {};
    return channels.getReference (index);
}

void MicrophoneMixerSettings::setChannel (int index, const MixerChannelSettings& channel)
{
    if (! juce::isPositiveAndBelow (index, channels.size()))
        return;
    // The caller's anySolo may be stale; the update below overwrites it.
    channels.set (index, channel);
    updateAnySolo();
}

void MicrophoneMixerSettings::setLevel (int index, float levelDb)
{
    if (juce::isPositiveAndBelow (index, channels.size()))
        channels.getReference (index).level = levelDb;
}

void MicrophoneMixerSettings::setPan (int index, float pan)
{
    if (juce::isPositiveAndBelow (index, channels.size()))
        channels.getReference (index).pan = pan;
}

void MicrophoneMixerSettings::setSolo (int index, bool solo)
{
    if (! juce::isPositiveAndBelow (index, channels.size()))
        return;
    channels.getReference (index).solo = solo;
    updateAnySolo();
}

void MicrophoneMixerSettings::setMute (int index, bool mute)
{
    if (juce::isPositiveAndBelow (index, channels.size()))
        channels.getReference (index).mute = mute;
}

void MicrophoneMixerSettings::resize (int n)
{
    // A negative count is taken as 0.
    channels.resize (juce::jmax (0, n));
    updateAnySolo();
}

void MicrophoneMixerSettings::updateAnySolo() noexcept
{
    // Two passes, because a solo on the last channel must also reach the first: solo flags false,
    // true, false set anySolo in all three channels.
    anySolo = false;
    for (const auto& channel : channels)
        anySolo = anySolo || channel.solo;
    for (auto& channel : channels)
        channel.anySolo = anySolo;
}
} // namespace tmv
