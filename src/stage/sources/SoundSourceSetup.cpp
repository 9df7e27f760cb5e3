/*
 * Keeps a source's speakers relative to its centre, converts the set-up to and from a binary blob,
 * and places the speakers on the stage. Reading passes from readFromParameters to fromVar, which
 * checks the header and the speaker count before it changes a field. toVar writes the fields in
 * the order fromVar reads them, so the two have to change together. The stored speakers stay
 * unrotated; speakerOnStage applies the orientation and the centre anew for each query.
 */
#include "stage/sources/SoundSourceSetup.h"

#include "stage/geometry/SceneBlob.h"
#include "stage/geometry/StagePlacement.h"
#include "state/ParameterDescriptor.h"
#include "state/ParameterSet.h"

#include <cmath>

namespace tmv
{
namespace
{
constexpr std::int32_t parameterId = fourCharCode ("SSSe");
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

} // namespace

SoundSourceSetup::SoundSourceSetup() = default;

void SoundSourceSetup::setEmptyValueDefaults()
{
    // Every field fixed, the position and orientation included: a set-up decoded from an empty
    // value is the same whatever it held before, so a restored empty value plays (and shows) the
    // default place, as the chunk read back says, and not a place written earlier.
    *this = SoundSourceSetup();
    // A fresh set-up has no speakers, so one is added here; its 0.25 differs from the 0.5 a
    // SoundSourceSpeaker starts with.
    setSingle (0.25f);
}

namespace
{
/** Positioned after the count when the blob has the magic, a whole header and a sane count. */
bool openSpeakerRecords (const juce::MemoryBlock& blob, juce::MemoryInputStream& in, int& count)
{
    count = 0;
    if (blob.getSize() < (size_t) SoundSourceSetup::headerBytes || in.readInt() != SoundSourceSetup::blobMagic)
        return false;
    // The count is the header's last field, after 4 bytes of magic, 1 of flag and 12 each of
    // position and orientation: byte 29.
    in.setPosition (SoundSourceSetup::headerBytes - 4);
    return readSaneRecordCount (in, SoundSourceSetup::speakerBytes, 1, SoundSourceSetup::maxSpeakers, count);
}

// Tells a value that is no set-up at all, which reads as the defaults, from a set-up with a bad
// count, which is refused.
bool hasHeader (const juce::MemoryBlock& blob)
{
    juce::MemoryInputStream in (blob, false);
    return blob.getSize() >= (size_t) SoundSourceSetup::headerBytes && in.readInt() == SoundSourceSetup::blobMagic;
}
} // namespace

bool SoundSourceSetup::isStorable (const juce::var& value)
{
    const auto* blob = blobToDecode (value);
    // The same test as in fromVar: such a value is storable because it decodes to the defaults.
    // The two methods must keep agreeing.
    if (blob == nullptr || ! hasHeader (*blob))
        return true;

    juce::MemoryInputStream in (*blob, false);
    int count = 0;
    return openSpeakerRecords (*blob, in, count);
}

void SoundSourceSetup::fromVar (const juce::var& value)
{
    const auto* blob = blobToDecode (value);
    if (blob == nullptr || ! hasHeader (*blob))
    {
        setEmptyValueDefaults();
        return;
    }

    juce::MemoryInputStream in (*blob, false);
    int count = 0;
    if (! openSpeakerRecords (*blob, in, count))
    {
        // Refused as a whole; a source still needs something to sound from.
        if (speakers.isEmpty())
            setEmptyValueDefaults();
        return;
    }

    const SoundSourceSetup defaults;
    const SoundSourceSpeaker defaultSpeaker;
    // The count check left the stream behind the header, so go back to the flag, just after the
    // magic.
    in.setPosition (4);
    reservedFlag = in.readBool();
    position = finiteOr (readVector (in), defaults.position);
    orientation = directionOr (readVector (in), defaults.orientation);
    // Skips the count, already checked, to reach the first record at byte 33.
    in.readInt();
    // Speakers kept from before do not show through, as the loop overwrites all three fields of
    // each one.
    resize (count);
    for (int i = 0; i < count; ++i)
    {
        auto& speaker = speakers.getReference (i);
        speaker.position = finiteOr (readVector (in), defaultSpeaker.position);
        speaker.direction = directionOr (readVector (in), defaultSpeaker.direction);
        speaker.directivity = finiteOr (in.readFloat(), defaultSpeaker.directivity);
    }
}

// Writes 33 header bytes and 28 for each speaker, so a stereo pair takes 33 + 2 x 28 = 89 bytes.
juce::var SoundSourceSetup::toVar() const
{
    juce::MemoryOutputStream out;
    out.writeInt (blobMagic);
    out.writeBool (reservedFlag);
    writeVector (out, position);
    writeVector (out, orientation);
    out.writeInt (speakers.size());
    for (const auto& speaker : speakers)
    {
        writeVector (out, speaker.position);
        writeVector (out, speaker.direction);
        out.writeFloat (speaker.directivity);
    }
    return blobVar (out);
}

void SoundSourceSetup::readFromParameters (const ParameterSet& set)
{
    fromVar (set.getValue (parameterId));
}

void SoundSourceSetup::writeToParameters (ParameterSet& set) const
{
    set.setValue (parameterId, toVar(), true);
}

void SoundSourceSetup::resize (int n)
{
    speakers.resize (juce::jmax (0, n));
}

void SoundSourceSetup::setSingle (float directivity)
{
    speakers.clearQuick();
    speakers.add ({ {}, { 0.0f, 1.0f, 0.0f }, directivity });
}

void SoundSourceSetup::setStereoPair (float width, float directivity)
{
    speakers.clearQuick();
    speakers.add ({ { -width / 2.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f }, directivity });
    speakers.add ({ { width / 2.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f }, directivity });
}

double SoundSourceSetup::getAngleTurns() const noexcept
{
    // atan2 gives -0.5 to 0.5 turns from +y, and the added half turn moves zero to -y. Orientation
    // (1, 0, 0) gives 0.25 + 0.5 = 0.75, which wraps to -0.25; (0, 1, 0) gives exactly 0.5 and
    // stays.
    double x = std::atan2 ((double) orientation.x, (double) orientation.y) / twoPi + 0.5;
    if (x > 0.5)
        x -= 1.0;
    return x;
}

double SoundSourceSetup::getAngleDegrees() const noexcept
{
    return getAngleTurns() * 360.0;
}

void SoundSourceSetup::setAngleTurns (double turns) noexcept
{
    // The inverse of getAngleTurns, with the same half turn: 0.25 becomes 1.5 pi, which is
    // orientation (-1, 0, 0).
    const double a = (turns + 0.5) * twoPi;
    orientation = { (float) std::sin (a), (float) std::cos (a), 0.0f };
}

void SoundSourceSetup::setAngleDegrees (double degrees) noexcept
{
    setAngleTurns (degrees / 360.0);
}

void SoundSourceSetup::setOrientationVector (float x, float y) noexcept
{
    horizontalUnitVector (x, y, orientation);
}

SoundSourceSpeaker SoundSourceSetup::speakerOnStage (int index, Vector3 centre) const noexcept
{
    if (! juce::isPositiveAndBelow (index, speakers.size()))
        return {};

    const auto& speaker = speakers.getReference (index);
    SoundSourceSpeaker onStage;
    // Rotate first, then shift: the other order would swing the centre itself around the stage's
    // origin. The direction is rotated only, since a shift has no meaning for it.
    onStage.position = Vector3::add (rotateAboutVertical (speaker.position, orientation), centre);
    onStage.direction = Vector3::normalised (rotateAboutVertical (speaker.direction, orientation));
    onStage.directivity = speaker.directivity;
    return onStage;
}

SoundSourceSpeaker SoundSourceSetup::worldSpeaker (int index) const noexcept
{
    return speakerOnStage (index, position);
}

Vector3 SoundSourceSetup::constrainedPosition (const StageSize& stage) const
{
    // The speaker offsets are handed over unrotated, with the orientation beside them.
    return constrainedCentre (position, orientation, stage, speakers.size(),
                              [this] (int i) { return speakers.getReference (i).position; });
}

void SoundSourceSetup::setPositionConstrained (Vector3 newPosition, const StageSize& stage)
{
    // Stored before constraining, because constrainedPosition works from the member.
    position = newPosition;
    position = constrainedPosition (stage);
}

SoundSourceSpeaker SoundSourceSetup::constrainedWorldSpeaker (int index, const StageSize& stage) const
{
    // Only the result uses the constrained centre; the stored position stays as it is.
    return speakerOnStage (index, constrainedPosition (stage));
}

float SoundSourceSetup::firstDirectivity() const noexcept
{
    return speakers.isEmpty() ? 0.5f : speakers.getReference (0).directivity;
}

void SoundSourceSetup::setAllDirectivities (float directivity) noexcept
{
    for (auto& speaker : speakers)
        speaker.directivity = directivity;
}
} // namespace tmv
