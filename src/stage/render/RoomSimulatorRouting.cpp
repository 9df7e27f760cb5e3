/*
 * Converts the routing between its stored blob and two weight lists, and derives from them the
 * speaker-to-capsule entries that are rendered. The blob holds the channel count, then the capsule
 * list and the speaker list, each as a count followed by left/right float pairs. Entries are not
 * stored, so decoding and setting defaults both end in buildEntries; code that edits the weights
 * through the mutable getters has to call it too.
 */
#include "stage/render/RoomSimulatorRouting.h"

#include "stage/geometry/SceneBlob.h"
#include "stage/microphones/MicrophoneArray.h"
#include "stage/sources/SoundSourceSetup.h"
#include "state/ParameterDescriptor.h"
#include "state/ParameterSet.h"

#include <cmath>
#include <cstring>

namespace tmv
{
namespace
{
constexpr std::int32_t parameterId = fourCharCode ("RSRo");

/** Reads a count and that many pairs; false, with the weights left as they were, for a count cut
    short, above maximum or beyond the blob. A weight that is not a finite number reads as 0. */
bool readWeights (juce::MemoryInputStream& in, int maximum, juce::Array<ChannelWeights>& weights)
{
    int count = 0;
    if (! readSaneRecordCount (in, RoomSimulatorRouting::weightBytes, 0, maximum, count))
        return false;

    const ChannelWeights defaults;
    // Cleared only after the count was accepted, which is what leaves the old weights in place on
    // refusal.
    weights.clearQuick();
    for (int i = 0; i < count; ++i)
    {
        ChannelWeights pair;
        pair.left = finiteOr (in.readFloat(), defaults.left);
        pair.right = finiteOr (in.readFloat(), defaults.right);
        weights.add (pair);
    }
    return true;
}

/** Whether both weight lists of the blob have sane counts. */
bool hasSaneCounts (const juce::MemoryBlock& blob)
{
    // The stream reads the blob's memory without copying it, so the blob must outlive the stream.
    juce::MemoryInputStream in (blob, false);
    in.readInt();
    juce::Array<ChannelWeights> ignored;
    // The speaker list starts where the capsule list ends, so the first list has to be read
    // through before the second count can be checked.
    return readWeights (in, MicrophoneArray::maxCapsules, ignored)
           && readWeights (in, SoundSourceSetup::maxSpeakers, ignored);
}

void writeWeights (juce::OutputStream& out, const juce::Array<ChannelWeights>& weights)
{
    out.writeInt (weights.size());
    for (const auto& pair : weights)
    {
        out.writeFloat (pair.left);
        out.writeFloat (pair.right);
    }
}

// A NaN can come from 0 times infinity; it must not keep a silent path alive.
bool countsAsZero (float product) noexcept
{
    return product == 0.0f || std::isnan (product);
}
} // namespace

bool RoomSimulatorRouting::isStorable (const juce::var& value)
{
    const auto* blob = blobToDecode (value, headerBytes);
    // A value without a usable blob is storable because fromVar answers it with an empty routing
    // instead of refusing it.
    return blob == nullptr || hasSaneCounts (*blob);
}

void RoomSimulatorRouting::fromVar (const juce::var& value)
{
    const auto* blob = blobToDecode (value, headerBytes);
    if (blob == nullptr)
    {
        *this = RoomSimulatorRouting();
        return;
    }

    // Both lists are checked before either is touched. Otherwise a good capsule list followed by a
    // bad speaker list would leave the routing half replaced. It is also why the results of the
    // two reads below can be ignored.
    if (! hasSaneCounts (*blob))
        return;

    juce::MemoryInputStream in (*blob, false);
    in.readInt();
    readWeights (in, MicrophoneArray::maxCapsules, capsuleWeights);
    readWeights (in, SoundSourceSetup::maxSpeakers, sourceWeights);
    buildEntries();
}

juce::var RoomSimulatorRouting::toVar() const
{
    // Two capsules and one speaker take 4 + (4 + 16) + (4 + 8) = 36 bytes; with both lists empty
    // the 12 of headerBytes remain.
    juce::MemoryOutputStream out;
    out.writeInt (channelCount);
    writeWeights (out, capsuleWeights);
    writeWeights (out, sourceWeights);
    return blobVar (out);
}

void RoomSimulatorRouting::readFromParameters (const ParameterSet& set)
{
    fromVar (set.getValue (parameterId));
}

void RoomSimulatorRouting::writeToParameters (ParameterSet& set) const
{
    set.setValue (parameterId, toVar(), true);
}

void RoomSimulatorRouting::buildEntries()
{
    entries.clearQuick();
    for (int i = 0; i < sourceWeights.size(); ++i)
    {
        for (int j = 0; j < capsuleWeights.size(); ++j)
        {
            RoutingEntry entry;
            entry.sourceIndex = i;
            entry.capsuleIndex = j;
            entry.left = sourceWeights.getReference (i).left * capsuleWeights.getReference (j).left;
            entry.right = sourceWeights.getReference (i).right * capsuleWeights.getReference (j).right;
            // Silent pairs are left out, so an entry's position does not tell its speaker and
            // capsule; use the indices it carries. With default weights, two speakers and a left,
            // a right and a centre capsule give four entries, not six: speaker 0 reaches left (1,
            // 0) and centre (0.5, 0), speaker 1 right (0, 1) and centre (0, 0.5).
            if (! (countsAsZero (entry.left) && countsAsZero (entry.right)))
                entries.add (entry);
        }
    }
}

void RoomSimulatorRouting::setDefaults (const MicrophoneArray& array, const SoundSourceSetup& source)
{
    channelCount = 2;

    capsuleWeights.clearQuick();
    for (const auto& capsule : array.getCapsules())
    {
        switch (capsule.getChannel())
        {
            // clang-format off
            case MicrophoneCapsule::leftChannel:   capsuleWeights.add ({ 1.0f, 0.0f }); break;
            case MicrophoneCapsule::rightChannel:  capsuleWeights.add ({ 0.0f, 1.0f }); break;
            case MicrophoneCapsule::centreChannel: capsuleWeights.add ({ 0.5f, 0.5f }); break;
            // Silent capsules still get a pair, because the list is indexed by capsule and
            // fitsOrSetDefaults compares its size with the capsule count. They yield no entries.
            default:                               capsuleWeights.add ({ 0.0f, 0.0f }); break;
            // clang-format on
        }
    }

    sourceWeights.clearQuick();
    const int speakers = source.getNumSpeakers();
    for (int i = 0; i < speakers; ++i)
    {
        if (speakers == 2)
            sourceWeights.add (i == 0 ? ChannelWeights { 1.0f, 0.0f } : ChannelWeights { 0.0f, 1.0f });
        else
            sourceWeights.add ({ 1.0f, 1.0f });
    }

    buildEntries();
}

bool RoomSimulatorRouting::fitsOrSetDefaults (const MicrophoneArray& array, const SoundSourceSetup& source,
                                              int wantedChannelCount)
{
    // Only counts are compared: exchanging a left capsule for a centre one keeps the existing
    // weights. One differing count replaces both lists.
    if (capsuleWeights.size() == array.getNumCapsules() && sourceWeights.size() == source.getNumSpeakers()
        && wantedChannelCount == channelCount)
        return true;

    setDefaults (array, source);
    return false;
}

bool RoomSimulatorRouting::entriesDiffer (const RoomSimulatorRouting& other) const noexcept
{
    // Equal sizes are needed before the byte comparison, whose length comes from this routing
    // alone. Comparing bytes makes 0.0 and -0.0 differ.
    if (entries.size() != other.entries.size())
        return true;
    return entries.size() > 0
           && std::memcmp (entries.getRawDataPointer(), other.entries.getRawDataPointer(),
                           sizeof (RoutingEntry) * (size_t) entries.size())
                  != 0;
}

const RoomSimulatorRouting& RoutingCache::refresh (const MicrophoneArray& array, const SoundSourceSetup& source)
{
    routing.readFromParameters (set);
    // Written back only when defaults were applied, so a routing that fits causes no parameter
    // change. The returned reference is to the cache's own member, which the next refresh
    // overwrites.
    if (! routing.fitsOrSetDefaults (array, source, wantedChannelCount))
        routing.writeToParameters (set);
    return routing;
}
} // namespace tmv
