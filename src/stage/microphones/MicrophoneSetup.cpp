/*
 * Holds the fixed data of the microphone set-ups and applies it to an array or a mixer. A type id
 * is looked up with getMicrophoneSetup, and the set-up found then writes its id and capsules into
 * the caller's MicrophoneArray, or its default levels into the caller's mixer settings. Most
 * set-ups read a constant capsule table; the AB ones carry only a width and let the array build
 * the pair. The set-ups never change, so callers share them by reference.
 */
#include "stage/microphones/MicrophoneSetup.h"

#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneMixerSettings.h"

#include <cmath>

namespace tmv
{
// The sizes come from defaultLevels, which a table-based set-up overrides; the Decca Tree gives 0,
// -6, 0 dB and so three channels. The resize must come first, because setLevel ignores an index
// outside the list.
void MicrophoneSetup::getDefaultMixerSettings (MicrophoneMixerSettings& settings) const
{
    const auto levels = defaultLevels();
    settings.resize (levels.size());
    for (int i = 0; i < levels.size(); ++i)
        settings.setLevel (i, levels[i]);
}

juce::Array<float> MicrophoneSetup::defaultLevels() const
{
    return { 0.0f, 0.0f };
}

// Keeps the table's row order, so level i belongs to the capsule that getCapsules stores at index
// i.
juce::Array<float> FixedCapsuleSetup::defaultLevels() const
{
    juce::Array<float> levels;
    for (int i = 0; i < numCapsules; ++i)
        levels.add (capsuleData[i].defaultLevelDb);
    return levels;
}

void FixedCapsuleSetup::getCapsules (MicrophoneArray& array) const
{
    array.setTypeId (typeId);
    // Makes indices 0 to numCapsules - 1 valid for getCapsule below and drops surplus capsules of
    // the previous set-up.
    array.resize (numCapsules);
    for (int i = 0; i < numCapsules; ++i)
    {
        const auto& data = capsuleData[i];
        // Single precision throughout, as the stored directions have always been computed.
        const float t = data.angleDegrees * (juce::MathConstants<float>::pi / 180.0f);
        // Built afresh and assigned as a whole, so nothing of the capsule stored there before
        // survives.
        MicrophoneCapsule capsule;
        capsule.setPosition ({ data.x, data.y, data.z });
        // The angle turns from y (forward) towards x (right): 0 gives (0, 1, 0), and -45 degrees
        // gives about (-0.707, 0.707, 0), forward and to the left.
        capsule.setDirection ({ std::sin (t), std::cos (t), 0.0f });
        capsule.setPolarPattern (data.polarPattern);
        capsule.setChannel (data.channel);
        array.getCapsule (i) = capsule;
    }
}

void SpacedPairSetup::getCapsules (MicrophoneArray& array) const
{
    array.setTypeId (typeId);
    // The array places the capsules itself: a width of 0.6 m puts them at x = -0.3 and x = 0.3.
    array.setSpacedPair (width);
}

namespace
{
using Capsule = FixedCapsuleSetup::CapsuleData;
constexpr auto left = MicrophoneCapsule::leftChannel;
constexpr auto right = MicrophoneCapsule::rightChannel;
constexpr auto centre = MicrophoneCapsule::centreChannel;

// Each row holds x, y, z in m, angle in degrees, polar pattern, channel and default level in dB.
// Row order is also mixer order, so the centre capsule has index 1 although its output channel is
// 3.
constexpr Capsule deccaTreeCapsules[] = { { -1.0f, 0.0f, 0.0f, -45.0f, 0.0f, left, 0.0f },
                                          { 0.0f, 1.2f, 0.0f, 0.0f, 0.0f, centre, -6.0f },
                                          { 1.0f, 0.0f, 0.0f, 45.0f, 0.0f, right, 0.0f } };
// Positions and angles are halves of the figures in the description: x = -0.125 and 0.125 make
// 0.25 m, -45 and 45 degrees make 90.
constexpr Capsule ebsCapsules[] = { { -0.125f, 0.0f, 0.0f, -45.0f, 0.5f, left, 0.0f },
                                    { 0.125f, 0.0f, 0.0f, 45.0f, 0.5f, right, 0.0f } };
constexpr Capsule nosCapsules[] = { { -0.15f, 0.0f, 0.0f, -45.0f, 0.5f, left, 0.0f },
                                    { 0.15f, 0.0f, 0.0f, 45.0f, 0.5f, right, 0.0f } };
constexpr Capsule dinCapsules[] = { { -0.1f, 0.0f, 0.0f, -45.0f, 0.5f, left, 0.0f },
                                    { 0.1f, 0.0f, 0.0f, 45.0f, 0.5f, right, 0.0f } };
constexpr Capsule raiCapsules[] = { { -0.105f, 0.0f, 0.0f, -50.0f, 0.5f, left, 0.0f },
                                    { 0.105f, 0.0f, 0.0f, 50.0f, 0.5f, right, 0.0f } };
constexpr Capsule ortfCapsules[] = { { -0.085f, 0.0f, 0.0f, -55.0f, 0.5f, left, 0.0f },
                                     { 0.085f, 0.0f, 0.0f, 55.0f, 0.5f, right, 0.0f } };
// In the XY tables both capsules sit at the array's centre, so only their directions tell left
// from right.
constexpr Capsule xy60Capsules[] = { { 0.0f, 0.0f, 0.0f, -30.0f, 0.5f, left, 0.0f },
                                     { 0.0f, 0.0f, 0.0f, 30.0f, 0.5f, right, 0.0f } };
constexpr Capsule xy90Capsules[] = { { 0.0f, 0.0f, 0.0f, -45.0f, 0.5f, left, 0.0f },
                                     { 0.0f, 0.0f, 0.0f, 45.0f, 0.5f, right, 0.0f } };
constexpr Capsule xy120Capsules[] = { { 0.0f, 0.0f, 0.0f, -60.0f, 0.5f, left, 0.0f },
                                      { 0.0f, 0.0f, 0.0f, 60.0f, 0.5f, right, 0.0f } };
// With pattern 1 the pickup factor is the plain cosine, zero at 90 degrees off axis; each capsule
// is therefore deaf along the other's main axis.
constexpr Capsule blumleinCapsules[] = { { 0.0f, 0.0f, 0.0f, -45.0f, 1.0f, left, 0.0f },
                                         { 0.0f, 0.0f, 0.0f, 45.0f, 1.0f, right, 0.0f } };
// With pattern 0.25 the pickup factor falls from 1 in front to 0.5 at the rear and never reaches
// zero.
constexpr Capsule ghsCapsules[] = { { -0.3f, 0.0f, 0.0f, -45.0f, 0.25f, left, 0.0f },
                                    { 0.3f, 0.0f, 0.0f, 45.0f, 0.25f, right, 0.0f } };
} // namespace

// The base class keeps the pointer to the table, not a copy, so the table must outlive the object,
// and the count must equal its rows. The constructors stand before the objects below because
// constant initialisation needs their definitions.
constexpr DeccaTree::DeccaTree() noexcept
    : FixedCapsuleSetup (1, "Decca Tree", "Width: 2.0m Depth: 1.2m\nCapsules: 3 x Omnidirectional", deccaTreeCapsules, 3) {}
constexpr AB_60::AB_60() noexcept
    : SpacedPairSetup (2, "AB 60", "Stereophony: Runtime\nWidth: 0.6m Angle: 0deg\nCapsules: 2 x Omnidirectional", 0.6f) {}
constexpr AB_90::AB_90() noexcept
    : SpacedPairSetup (3, "AB 90", "Stereophony: Runtime\nWidth: 0.9m Angle: 0deg\nCapsules: 2 x Omnidirectional", 0.9f) {}
constexpr AB_120::AB_120() noexcept
    : SpacedPairSetup (4, "AB 120", "Stereophony: Runtime\nWidth: 1.2m Angle: 0deg\nCapsules: 2 x Omnidirectional", 1.2f) {}
constexpr EBS::EBS() noexcept
    : FixedCapsuleSetup (5, "EBS", "Stereophony: Mixed\nWidth: 0.25m Angle: 90deg\nCapsules: 2 x Cardioid", ebsCapsules, 2) {}
constexpr NOS::NOS() noexcept
    : FixedCapsuleSetup (6, "NOS", "Stereophony: Mixed\nWidth: 0.3m Angle: 90deg\nCapsules: 2 x Cardioid", nosCapsules, 2) {}
constexpr DIN::DIN() noexcept
    : FixedCapsuleSetup (7, "DIN", "Stereophony: Mixed\nWidth: 0.2m Angle: 90deg\nCapsules: 2 x Cardioid", dinCapsules, 2) {}
constexpr RAI::RAI() noexcept
    : FixedCapsuleSetup (8, "RAI", "Stereophony: Mixed\nWidth: 0.21m Angle: 100deg\nCapsules: 2 x Cardioid", raiCapsules, 2) {}
constexpr ORTF::ORTF() noexcept
    : FixedCapsuleSetup (9, "ORTF", "Stereophony: Mixed\nWidth: 0.17m Angle: 110deg\nCapsules: 2 x Cardioid", ortfCapsules, 2) {}
constexpr XY60::XY60() noexcept
    : FixedCapsuleSetup (10, "XY60", "Stereophony: Intensity\nWidth: 0.0m Angle: 60deg\nCapsules: 2 x Cardioid", xy60Capsules, 2) {}
constexpr XY90::XY90() noexcept
    : FixedCapsuleSetup (11, "XY90", "Stereophony: Intensity\nWidth: 0.0m Angle: 90deg\nCapsules: 2 x Cardioid", xy90Capsules, 2) {}
constexpr XY120::XY120() noexcept
    : FixedCapsuleSetup (12, "XY120", "Stereophony: Intensity\nWidth: 0.0m Angle: 120deg\nCapsules: 2 x Cardioid", xy120Capsules, 2) {}
constexpr Blumlein::Blumlein() noexcept
    : FixedCapsuleSetup (13, "Blumlein", "Stereophony: Intensity\nWidth: 0.0m Angle: 90deg\nCapsules: 2 x Figure-Eight", blumleinCapsules, 2) {}
// Ids are not sorted by width: the 2.0 m pair has 14 and the 0.3 m pair 16.
constexpr AB_200::AB_200() noexcept
    : SpacedPairSetup (14, "AB 200", "Stereophony: Runtime\nWidth: 2.0m Angle: 0deg\nCapsules: 2 x Omnidirectional", 2.0f) {}
constexpr GHS::GHS() noexcept
    : FixedCapsuleSetup (15, "GHS", "Stereophony: Mixed\nWidth: 0.6m Angle: 90deg\nCapsules: 2 x Subcardioid", ghsCapsules, 2) {}
constexpr AB_30::AB_30() noexcept
    : SpacedPairSetup (16, "AB 30", "Stereophony: Runtime\nWidth: 0.3m Angle: 0deg\nCapsules: 2 x Omnidirectional", 0.3f) {}

namespace
{
// Constant-initialised singletons: they exist before any code runs.
const DeccaTree deccaTree;
const AB_60 ab60;
const AB_90 ab90;
const AB_120 ab120;
const EBS ebs;
const NOS nos;
const DIN din;
const RAI rai;
const ORTF ortf;
const XY60 xy60;
const XY90 xy90;
const XY120 xy120;
const Blumlein blumlein;
const AB_200 ab200;
const GHS ghs;
const AB_30 ab30;
} // namespace

// The id given to each constructor must match its case label here. getCapsules writes that id into
// the array, so a mismatch would make a later lookup return a different set-up. The reference
// stays valid while the program runs and is not the caller's to delete.
const MicrophoneSetup& getMicrophoneSetup (std::int32_t typeId) noexcept
{
    switch (typeId)
    {
        // clang-format off
        case 1:  return deccaTree;
        case 2:  return ab60;
        case 3:  return ab90;
        case 4:  return ab120;
        case 5:  return ebs;
        case 6:  return nos;
        case 7:  return din;
        case 8:  return rai;
        case 9:  return ortf;
        case 10: return xy60;
        case 11: return xy90;
        case 12: return xy120;
        case 13: return blumlein;
        case 14: return ab200;
        case 15: return ghs;
        case 16: return ab30;
        // Covers ids such as 0 or 17, so the caller always gets a usable set-up.
        default: return ebs;
        // clang-format on
    }
}
} // namespace tmv
