/*
 * Keeps the amount and the off switch in a parameter set as nine bytes, a double and then a bool,
 * and turns the amount into the filter's design distance.
 */
#include "stage/rooms/AirAbsorptionSetting.h"

#include "stage/geometry/SceneBlob.h"
#include "state/ParameterDescriptor.h"
#include "state/ParameterSet.h"

namespace tmv
{
namespace
{
constexpr std::int32_t parameterId = fourCharCode ("AirA");
}

void AirAbsorptionSetting::fromVar (const juce::var& value)
{
    const auto* blob = blobToDecode (value, blobBytes);
    if (blob == nullptr)
    {
        *this = AirAbsorptionSetting();
        return;
    }

    juce::MemoryInputStream in (*blob, false);
    amount = in.readDouble();
    off = in.readBool();
}

juce::var AirAbsorptionSetting::toVar() const
{
    juce::MemoryOutputStream out;
    out.writeDouble (amount);
    out.writeBool (off);
    return blobVar (out);
}

void AirAbsorptionSetting::readFromParameters (const ParameterSet& set)
{
    fromVar (set.getValue (parameterId));
}

void AirAbsorptionSetting::writeToParameters (ParameterSet& set) const
{
    set.setValue (parameterId, toVar(), true);
}

double AirAbsorptionSetting::effectiveDistance (double baseDistance) const noexcept
{
    // One percent adds 0.8 m above zero but takes away 0.4 m below it: from a base of 50, amount
    // 50 gives 50 - 6 + 40 = 84 and -50 gives 50 - 6 - 20 = 24.
    return baseDistance - 6.0 + amount * (amount >= 0.0 ? 0.02 : 0.01) * 40.0;
}
} // namespace tmv
