/*
 * Converts three switches and a double to and from the blob that a parameter set stores under
 * 'RoSS'; fromVar and toVar must keep one byte order, and the parameter methods only wrap them.
 */
#include "stage/render/RoomSimulatorSetup.h"

#include "stage/geometry/SceneBlob.h"
#include "state/ParameterDescriptor.h"
#include "state/ParameterSet.h"

namespace tmv
{
namespace
{
constexpr std::int32_t parameterId = fourCharCode ("RoSS");
}

void RoomSimulatorSetup::fromVar (const juce::var& value)
{
    const auto* blob = blobToDecode (value, blobBytes);
    if (blob == nullptr)
    {
        *this = RoomSimulatorSetup();
        return;
    }

    juce::MemoryInputStream in (*blob, false);
    directOn = in.readBool();
    positioningOn = in.readBool();
    reflectionsOn = in.readBool();
    // Read last because toVar writes it last: three one-byte flags and an eight-byte double make
    // up the 11 of blobBytes.
    reservedValue = in.readDouble();
}

juce::var RoomSimulatorSetup::toVar() const
{
    juce::MemoryOutputStream out;
    out.writeBool (directOn);
    out.writeBool (positioningOn);
    out.writeBool (reflectionsOn);
    out.writeDouble (reservedValue);
    return blobVar (out);
}

void RoomSimulatorSetup::readFromParameters (const ParameterSet& set)
{
    fromVar (set.getValue (parameterId));
}

void RoomSimulatorSetup::writeToParameters (ParameterSet& set) const
{
    set.setValue (parameterId, toVar(), true);
}

bool RoomSimulatorSetup::operator== (const RoomSimulatorSetup& other) const noexcept
{
    if (directOn != other.directOn || positioningOn != other.positioningOn || reflectionsOn != other.reflectionsOn)
        return false;
    // With a plain == a set-up holding NaN would differ from its own copy; negating both orderings
    // avoids that.
    return ! (reservedValue < other.reservedValue || reservedValue > other.reservedValue);
}
} // namespace tmv
