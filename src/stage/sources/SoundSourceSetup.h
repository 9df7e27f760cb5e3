#pragma once

#include "stage/geometry/Geometry.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tmv
{
class ParameterSet;

/** One radiating point of a source, relative to the set-up's centre before its rotation (m). */
struct SoundSourceSpeaker
{
    Vector3 position;
    Vector3 direction { 0.0f, 1.0f, 0.0f };
    /** d of the gain factor d c + 1 - d towards a direction of cosine c; 0 radiates equally. */
    float directivity = 0.5f;
};

/** An instance's source ('SSSe'): its speakers, its centre on the stage and its orientation
    (sin a, cos a, 0), whose angle counts from pi so that angle 0 faces -y. Message thread, and
    the thread that constructs an instance when it is placed. */
class SoundSourceSetup
{
public:
    /** The first int32 of every blob (bytes 96 F2 A4 1B). */
    static constexpr std::int32_t blobMagic = 0x1BA4F296;
    static constexpr int headerBytes = 33;
    static constexpr int speakerBytes = 28;
    /** Most speakers a stored set-up may have; the editor makes one or two. */
    static constexpr int maxSpeakers = 64;

    SoundSourceSetup();

    /** Empty value, another kind, missing or wrong magic, or a header cut short: the fixed
        defaults, whatever the set-up held before: reservedFlag false, position (0, 3, 1.5),
        orientation (0, -1, 0) and one speaker of directivity 0.25. A speaker count outside
        1..maxSpeakers or beyond the blob's records refuses the blob: the set-up stays as it was
        (given those defaults when it had no speaker). A stored field that is not a finite
        number, or a direction of no usable length, reads as the field's default. */
    void fromVar (const juce::var& value);
    /** False for a value fromVar refuses; a stored value that is refused never replaces the one
        in force. */
    static bool isStorable (const juce::var& value);
    juce::var toVar() const;
    void readFromParameters (const ParameterSet& set);
    /** Stores under the set's write lock, then notifies the listeners of 'SSSe'. */
    void writeToParameters (ParameterSet& set) const;

    int getNumSpeakers() const noexcept { return speakers.size(); }
    const SoundSourceSpeaker& getSpeaker (int index) const noexcept { return speakers.getReference (index); }
    SoundSourceSpeaker& getSpeaker (int index) noexcept { return speakers.getReference (index); }
    /** Keeps the first n speakers or appends new ones of directivity 0.5. */
    void resize (int n);

    Vector3 getPosition() const noexcept { return position; }
    void setPosition (Vector3 newPosition) noexcept { position = newPosition; }
    Vector3 getOrientation() const noexcept { return orientation; }
    void setOrientation (Vector3 newOrientation) noexcept { orientation = newOrientation; }
    bool getReservedFlag() const noexcept { return reservedFlag; }
    void setReservedFlag (bool flag) noexcept { reservedFlag = flag; }

    /** One speaker at the centre facing (0, 1, 0). */
    void setSingle (float directivity);
    /** Two speakers at (-width/2, 0, 0) and (width/2, 0, 0), both facing (0, 1, 0); width in m. */
    void setStereoPair (float width, float directivity);

    /** Degrees within (-180, 180]; 0 faces -y. */
    double getAngleDegrees() const noexcept;
    void setAngleDegrees (double degrees) noexcept;
    /** Turns within (-0.5, 0.5]; 0 faces -y. */
    double getAngleTurns() const noexcept;
    void setAngleTurns (double turns) noexcept;
    /** (x, y, 0) normalised; a zero-length request is ignored. */
    void setOrientationVector (float x, float y) noexcept;

    /** Speaker i in stage coordinates, direction normalised; a default speaker for a bad index. */
    SoundSourceSpeaker worldSpeaker (int index) const noexcept;
    /** The position moved so that the speakers come onto the stage. */
    Vector3 constrainedPosition (const StageSize& stage) const;
    void setPositionConstrained (Vector3 newPosition, const StageSize& stage);
    SoundSourceSpeaker constrainedWorldSpeaker (int index, const StageSize& stage) const;

    /** Speaker 0's directivity, 0.5 without speakers. */
    float firstDirectivity() const noexcept;
    void setAllDirectivities (float directivity) noexcept;

private:
    SoundSourceSpeaker speakerOnStage (int index, Vector3 centre) const noexcept;
    void setEmptyValueDefaults();

    juce::Array<SoundSourceSpeaker> speakers;
    Vector3 position { 0.0f, 3.0f, 1.5f };
    Vector3 orientation { 0.0f, -1.0f, 0.0f };
    bool reservedFlag = false;
};
} // namespace tmv
