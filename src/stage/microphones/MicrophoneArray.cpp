/*
 * Keeps a microphone set-up's position, orientation and capsules, converts them to and from one
 * binary parameter value, and places the capsules on the stage. examine classifies a stored blob
 * for both isStorable and fromVar, so the two agree on what is refused. Capsule positions and
 * directions stay relative to the set-up; they are turned and shifted only when a stage position
 * is asked for. The field order in toVar and fromVar must stay identical.
 */
#include "stage/microphones/MicrophoneArray.h"

#include "stage/geometry/SceneBlob.h"
#include "stage/geometry/StagePlacement.h"
#include "stage/microphones/MicrophoneSetup.h"
#include "state/ParameterDescriptor.h"
#include "state/ParameterSet.h"

#include <cmath>

namespace tmv
{
namespace
{
constexpr std::int32_t parameterId = fourCharCode ("MiSe");
constexpr int ebsTypeId = 5;

} // namespace

MicrophoneArray::MicrophoneArray() = default;

void MicrophoneArray::setDefaultCapsules()
{
    getMicrophoneSetup (ebsTypeId).getCapsules (*this);
}

namespace
{
enum class ArrayBlob
{
    noMagic,     // left unchanged
    shortHeader, // the EBS defaults
    refused,     // left unchanged
    readable
};

/** What the blob is; for a readable one the stream stands at the first capsule record. */
ArrayBlob examine (const juce::MemoryBlock& blob, juce::MemoryInputStream& in, int& count)
{
    count = 0;
    char magic[4] = {};
    // The magic is tested before the size, so a short blob with another magic leaves the array
    // unchanged instead of resetting it to the defaults.
    if (in.read (magic, 4) != 4 || juce::ByteOrder::littleEndianInt (magic) != (juce::uint32) MicrophoneArray::blobMagic)
        return ArrayBlob::noMagic;
    if (blob.getSize() < (size_t) MicrophoneArray::headerBytes)
        return ArrayBlob::shortHeader;
    // The count is the header's last field, so it can be checked before anything else is decoded.
    in.setPosition (MicrophoneArray::headerBytes - 4);
    return readSaneRecordCount (in, MicrophoneArray::capsuleBytes, 1, MicrophoneArray::maxCapsules, count)
               ? ArrayBlob::readable
               : ArrayBlob::refused;
}
} // namespace

bool MicrophoneArray::isStorable (const juce::var& value)
{
    const auto* blob = blobToDecode (value);
    if (blob == nullptr)
        return true;

    juce::MemoryInputStream in (*blob, false);
    int count = 0;
    // Only a bad count makes a value unstorable; empty values, other kinds of value, a missing
    // magic and a short header all pass.
    return examine (*blob, in, count) != ArrayBlob::refused;
}

void MicrophoneArray::fromVar (const juce::var& value)
{
    const auto* blob = blobToDecode (value);
    if (blob == nullptr)
    {
        setDefaultCapsules();
        return;
    }

    juce::MemoryInputStream in (*blob, false);
    int count = 0;
    // The decision falls before any member is written, so a refused blob cannot leave the array
    // half decoded.
    switch (examine (*blob, in, count))
    {
        // clang-format off
        case ArrayBlob::noMagic:
        case ArrayBlob::refused:     return;
        case ArrayBlob::shortHeader: setDefaultCapsules(); return;
        case ArrayBlob::readable:    break;
        // clang-format on
    }

    // Bad fields fall back to a fresh object's values, not to what this array held before.
    const MicrophoneArray defaults;
    const MicrophoneCapsule defaultCapsule;
    in.setPosition (4);
    typeId = in.readInt();
    position = finiteOr (readVector (in), defaults.position);
    orientation = directionOr (readVector (in), defaults.orientation);
    // The count was already checked; reading it again just moves the stream to the first capsule
    // record.
    in.readInt();
    resize (count);
    for (int i = 0; i < count; ++i)
    {
        // Every field is read even when its value is then replaced, so one damaged float does not
        // shift the fields after it.
        auto& capsule = capsules.getReference (i);
        capsule.setPosition (finiteOr (readVector (in), defaultCapsule.getPosition()));
        capsule.setDirectionUnchecked (directionOr (readVector (in), defaultCapsule.getDirection()));
        capsule.setPolarPattern (finiteOr (in.readFloat(), defaultCapsule.getPolarPattern()));
        capsule.setChannel (in.readInt());
    }
}

// Writes 36 header bytes and 32 per capsule, so two capsules take 100 bytes.
juce::var MicrophoneArray::toVar() const
{
    juce::MemoryOutputStream out;
    out.writeInt (blobMagic);
    out.writeInt (typeId);
    writeVector (out, position);
    writeVector (out, orientation);
    out.writeInt (capsules.size());
    for (const auto& capsule : capsules)
    {
        writeVector (out, capsule.getPosition());
        writeVector (out, capsule.getDirection());
        out.writeFloat (capsule.getPolarPattern());
        out.writeInt (capsule.getChannel());
    }
    return blobVar (out);
}

void MicrophoneArray::readFromParameters (const ParameterSet& set)
{
    fromVar (set.getValue (parameterId));
}

void MicrophoneArray::writeToParameters (ParameterSet& set) const
{
    set.setValue (parameterId, toVar(), true);
}

void MicrophoneArray::resize (int n)
{
    capsules.resize (juce::jmax (0, n));
}

double MicrophoneArray::getAngleTurns() const noexcept
{
    // x comes first because the orientation is (sin a, cos a, 0). The result lies within -0.5 to
    // 0.5 turns: setAngle (0.75) stores about (-1, 0, 0), which reads back as -0.25.
    return std::atan2 ((double) orientation.x, (double) orientation.y) / (2.0 * juce::MathConstants<double>::pi);
}

void MicrophoneArray::setAngle (double turns) noexcept
{
    const double a = turns * 2.0 * juce::MathConstants<double>::pi;
    orientation = { (float) std::sin (a), (float) std::cos (a), 0.0f };
}

void MicrophoneArray::setOrientationVector (float x, float y) noexcept
{
    // A request without a usable direction leaves the orientation unchanged, since the helper
    // writes only on success.
    horizontalUnitVector (x, y, orientation);
}

void MicrophoneArray::setSpacedPair (float width)
{
    resize (2);
    for (int i = 0; i < 2; ++i)
    {
        MicrophoneCapsule capsule;
        // A width of 0.4 puts the left capsule at x = -0.2 and the right one at 0.2, before the
        // set-up's orientation is applied.
        capsule.setPosition ({ (i == 0 ? -width : width) / 2.0f, 0.0f, 0.0f });
        capsule.setDirection ({ 0.0f, 1.0f, 0.0f });
        capsule.setPolarPattern (0.0f);
        capsule.setChannel (i == 0 ? MicrophoneCapsule::leftChannel : MicrophoneCapsule::rightChannel);
        capsules.set (i, capsule);
    }
}

MirroredCapsule MicrophoneArray::capsuleOnStage (int index, Vector3 centre) const noexcept
{
    MirroredCapsule image;
    if (! juce::isPositiveAndBelow (index, capsules.size()))
        return image;

    const auto& capsule = capsules.getReference (index);
    // The turn comes before the shift, so capsules swing around the set-up's centre and not the
    // stage origin. With orientation (1, 0, 0), a capsule at (0.2, 0, 0) lands at (0, -0.2, 0)
    // from the centre.
    image.position = Vector3::add (rotateAboutVertical (capsule.getPosition(), orientation), centre);
    image.direction = rotateAboutVertical (capsule.getDirection(), orientation);
    image.order = 0;
    return image;
}

MirroredCapsule MicrophoneArray::worldCapsule (int index) const noexcept
{
    return capsuleOnStage (index, position);
}

Vector3 MicrophoneArray::constrainedPosition (const StageSize& stage) const
{
    // The lambda hands over unrotated positions because constrainedCentre applies the orientation
    // itself.
    return constrainedCentre (position, orientation, stage, capsules.size(),
                              [this] (int i) { return capsules.getReference (i).getPosition(); });
}

void MicrophoneArray::setPositionConstrained (Vector3 newPosition, const StageSize& stage)
{
    // The new position must be stored first, as constrainedPosition starts from the member. A
    // later change of orientation or capsules is not constrained again by this call.
    position = newPosition;
    position = constrainedPosition (stage);
}

MirroredCapsule MicrophoneArray::constrainedWorldCapsule (int index, const StageSize& stage) const
{
    // The whole set-up shifts by one correction, which keeps the spacing between capsules; the
    // stored position does not change. Each call goes through all capsules again.
    return capsuleOnStage (index, constrainedPosition (stage));
}
} // namespace tmv
