#pragma once

#include "stage/geometry/MirroredCapsule.h"
#include "stage/microphones/MicrophoneCapsule.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tmv
{
class ParameterSet;

/** The global microphone set-up ('MiSe'): the capsules relative to the array's centre, the set-up
    type, and the array's place and orientation (sin a, cos a, 0) on the stage. Message thread. */
class MicrophoneArray
{
public:
    /** The first four bytes of every blob: the int32 0x4D694172, little-endian. */
    static constexpr std::int32_t blobMagic = 0x4D694172;
    static constexpr int headerBytes = 36;
    static constexpr int capsuleBytes = 32;
    /** Most capsules a stored set-up may have; the largest set-up has three. */
    static constexpr int maxCapsules = 16;

    MicrophoneArray();

    /** Empty value: the EBS set-up's capsules and type, position and orientation kept. Missing or
        wrong magic: unchanged. A header cut short: as the empty value. A capsule count outside
        1..maxCapsules or beyond the blob's records refuses the blob: unchanged. A stored field
        that is not a finite number, or a direction of no usable length, reads as its default. */
    void fromVar (const juce::var& value);
    /** False for a value fromVar refuses by its count; a stored value that is refused never
        replaces the one in force. */
    static bool isStorable (const juce::var& value);
    juce::var toVar() const;
    void readFromParameters (const ParameterSet& set);
    /** Stores under the set's write lock, then notifies the listeners of 'MiSe'. */
    void writeToParameters (ParameterSet& set) const;

    int getNumCapsules() const noexcept { return capsules.size(); }
    const MicrophoneCapsule& getCapsule (int index) const noexcept { return capsules.getReference (index); }
    MicrophoneCapsule& getCapsule (int index) noexcept { return capsules.getReference (index); }
    const juce::Array<MicrophoneCapsule>& getCapsules() const noexcept { return capsules; }
    /** Keeps the first n capsules or appends new ones (direction (0, 1, 0), pattern 0, channel 0). */
    void resize (int n);

    std::int32_t getTypeId() const noexcept { return typeId; }
    void setTypeId (std::int32_t newTypeId) noexcept { typeId = newTypeId; }
    Vector3 getPosition() const noexcept { return position; }
    void setPosition (Vector3 newPosition) noexcept { position = newPosition; }
    Vector3 getOrientation() const noexcept { return orientation; }
    void setOrientation (Vector3 newOrientation) noexcept { orientation = newOrientation; }

    /** atan2 (x, y) of the orientation in turns, within (-0.5, 0.5]. */
    double getAngleTurns() const noexcept;
    void setAngle (double turns) noexcept;
    /** (x, y, 0) normalised; a zero-length request is ignored. */
    void setOrientationVector (float x, float y) noexcept;

    /** Exactly two omnidirectional capsules at (-w/2, 0, 0) and (w/2, 0, 0), channels 1 and 2; w in m. */
    void setSpacedPair (float width);

    /** Capsule i in stage coordinates, as an image of order 0; a default image for a bad index. */
    MirroredCapsule worldCapsule (int index) const noexcept;
    /** The position moved so that the capsules come onto the stage. */
    Vector3 constrainedPosition (const StageSize& stage) const;
    void setPositionConstrained (Vector3 newPosition, const StageSize& stage);
    MirroredCapsule constrainedWorldCapsule (int index, const StageSize& stage) const;

private:
    MirroredCapsule capsuleOnStage (int index, Vector3 centre) const noexcept;
    void setDefaultCapsules();

    juce::Array<MicrophoneCapsule> capsules;
    std::int32_t typeId = 5;
    Vector3 position { 0.0f, -3.0f, 2.5f };
    Vector3 orientation { 0.0f, 1.0f, 0.0f };
};
} // namespace tmv
