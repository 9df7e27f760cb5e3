/*
 * Compares the sixteen microphone set-ups with a table of expected names, descriptions and
 * capsules, then checks how a set-up acts on objects already in use. getCapsules() replaces an
 * array's capsules and type id but keeps where it stands and faces. getDefaultMixerSettings() fits
 * the channel count and sets the levels but keeps pans, solos and mutes of the channels that
 * remain. Unknown ids fall back to EBS, and the capsule's own defaults are checked at the end.
 */
#include "stage/microphones/MicrophoneSetup.h"
#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneMixerSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tmv;

namespace
{
struct CapsuleRow
{
    float x, y, angleDegrees, pattern;
    int channel;
};

// The id serves both as the lookup key and as the type id the array must carry afterwards. The
// capsules are listed in the order getCapsules() must produce, since the test compares them index
// by index.
struct SetupRow
{
    int id;
    const char* name;
    const char* description;
    std::vector<CapsuleRow> capsules;
};

// Built once on the first call and returned by reference. A pair is given by half its width and
// half its angle to either side: ORTF with 0.17 m and 110 degrees becomes x = -0.085 and 0.085 at
// -55 and 55 degrees. The Decca tree runs left, centre, right, so its channels read 1, 3, 2. A
// changed set-up needs its row here changed too, including the description text.
const std::vector<SetupRow>& setupRows()
{
    // clang-format off
    static const std::vector<SetupRow> rows = {
        { 1, "Decca Tree", "Width: 2.0m Depth: 1.2m\nCapsules: 3 x Omnidirectional",
          { { -1, 0, -45, 0, 1 }, { 0, 1.2f, 0, 0, 3 }, { 1, 0, 45, 0, 2 } } },
        { 2, "AB 60", "Stereophony: Runtime\nWidth: 0.6m Angle: 0deg\nCapsules: 2 x Omnidirectional",
          { { -0.3f, 0, 0, 0, 1 }, { 0.3f, 0, 0, 0, 2 } } },
        { 3, "AB 90", "Stereophony: Runtime\nWidth: 0.9m Angle: 0deg\nCapsules: 2 x Omnidirectional",
          { { -0.45f, 0, 0, 0, 1 }, { 0.45f, 0, 0, 0, 2 } } },
        { 4, "AB 120", "Stereophony: Runtime\nWidth: 1.2m Angle: 0deg\nCapsules: 2 x Omnidirectional",
          { { -0.6f, 0, 0, 0, 1 }, { 0.6f, 0, 0, 0, 2 } } },
        { 5, "EBS", "Stereophony: Mixed\nWidth: 0.25m Angle: 90deg\nCapsules: 2 x Cardioid",
          { { -0.125f, 0, -45, 0.5f, 1 }, { 0.125f, 0, 45, 0.5f, 2 } } },
        { 6, "NOS", "Stereophony: Mixed\nWidth: 0.3m Angle: 90deg\nCapsules: 2 x Cardioid",
          { { -0.15f, 0, -45, 0.5f, 1 }, { 0.15f, 0, 45, 0.5f, 2 } } },
        { 7, "DIN", "Stereophony: Mixed\nWidth: 0.2m Angle: 90deg\nCapsules: 2 x Cardioid",
          { { -0.1f, 0, -45, 0.5f, 1 }, { 0.1f, 0, 45, 0.5f, 2 } } },
        { 8, "RAI", "Stereophony: Mixed\nWidth: 0.21m Angle: 100deg\nCapsules: 2 x Cardioid",
          { { -0.105f, 0, -50, 0.5f, 1 }, { 0.105f, 0, 50, 0.5f, 2 } } },
        { 9, "ORTF", "Stereophony: Mixed\nWidth: 0.17m Angle: 110deg\nCapsules: 2 x Cardioid",
          { { -0.085f, 0, -55, 0.5f, 1 }, { 0.085f, 0, 55, 0.5f, 2 } } },
        { 10, "XY60", "Stereophony: Intensity\nWidth: 0.0m Angle: 60deg\nCapsules: 2 x Cardioid",
          { { 0, 0, -30, 0.5f, 1 }, { 0, 0, 30, 0.5f, 2 } } },
        { 11, "XY90", "Stereophony: Intensity\nWidth: 0.0m Angle: 90deg\nCapsules: 2 x Cardioid",
          { { 0, 0, -45, 0.5f, 1 }, { 0, 0, 45, 0.5f, 2 } } },
        { 12, "XY120", "Stereophony: Intensity\nWidth: 0.0m Angle: 120deg\nCapsules: 2 x Cardioid",
          { { 0, 0, -60, 0.5f, 1 }, { 0, 0, 60, 0.5f, 2 } } },
        { 13, "Blumlein", "Stereophony: Intensity\nWidth: 0.0m Angle: 90deg\nCapsules: 2 x Figure-Eight",
          { { 0, 0, -45, 1, 1 }, { 0, 0, 45, 1, 2 } } },
        { 14, "AB 200", "Stereophony: Runtime\nWidth: 2.0m Angle: 0deg\nCapsules: 2 x Omnidirectional",
          { { -1, 0, 0, 0, 1 }, { 1, 0, 0, 0, 2 } } },
        { 15, "GHS", "Stereophony: Mixed\nWidth: 0.6m Angle: 90deg\nCapsules: 2 x Subcardioid",
          { { -0.3f, 0, -45, 0.25f, 1 }, { 0.3f, 0, 45, 0.25f, 2 } } },
        { 16, "AB 30", "Stereophony: Runtime\nWidth: 0.3m Angle: 0deg\nCapsules: 2 x Omnidirectional",
          { { -0.15f, 0, 0, 0, 1 }, { 0.15f, 0, 0, 0, 2 } } },
    };
    // clang-format on
    return rows;
}
} // namespace

TEST (MicrophoneSetup, EverySetUpFillsItsCapsules)
{
    for (const auto& row : setupRows())
    {
        SCOPED_TRACE (row.name);
        const auto& setup = getMicrophoneSetup (row.id);
        EXPECT_EQ (setup.getId(), row.id);
        EXPECT_EQ (setup.getName(), juce::String (row.name));
        EXPECT_STREQ (setup.getDescription(), row.description);

        MicrophoneArray array;
        // Placed and turned before the set-up is applied, as getCapsules() must leave both
        // untouched.
        array.setPosition ({ 1, 2, 3 });
        array.setAngle (0.125);
        const auto orientation = array.getOrientation();
        setup.getCapsules (array);
        EXPECT_EQ (array.getTypeId(), row.id);
        EXPECT_FLOAT_EQ (array.getPosition().y, 2.0f);
        EXPECT_FLOAT_EQ (array.getOrientation().x, orientation.x);
        // Stops the test on a wrong count, because the loop below uses the same index for the
        // table row.
        ASSERT_EQ (array.getNumCapsules(), (int) row.capsules.size());
        for (int i = 0; i < array.getNumCapsules(); ++i)
        {
            SCOPED_TRACE (i);
            const auto& capsule = array.getCapsule (i);
            const auto& expected = row.capsules[(size_t) i];
            // Degrees to radians. For -45 the expected direction is about (-0.7071, 0.7071).
            const double t = expected.angleDegrees * 3.14159265358979323846 / 180.0;
            EXPECT_FLOAT_EQ (capsule.getPosition().x, expected.x);
            EXPECT_FLOAT_EQ (capsule.getPosition().y, expected.y);
            EXPECT_EQ (capsule.getPosition().z, 0.0f);
            // The expected sine is a double and the stored component a float, so a small tolerance
            // is needed here, while pattern and channel must match exactly.
            EXPECT_NEAR (capsule.getDirection().x, std::sin (t), 1.0e-6);
            EXPECT_NEAR (capsule.getDirection().y, std::cos (t), 1.0e-6);
            EXPECT_EQ (capsule.getDirection().z, 0.0f);
            EXPECT_EQ (capsule.getPolarPattern(), expected.pattern);
            EXPECT_EQ (capsule.getChannel(), expected.channel);
        }
    }
}

TEST (MicrophoneSetup, UnknownIdsGiveEbs)
{
    // 0 and 17 sit just outside the valid range of 1 to 16, so an off-by-one in the lookup would
    // show.
    for (int id : { 0, 17, -1, 1000 })
        EXPECT_EQ (getMicrophoneSetup (id).getName(), juce::String ("EBS")) << id;
    // The last valid id must not fall into the EBS fallback.
    EXPECT_EQ (getMicrophoneSetup (16).getName(), juce::String ("AB 30"));
    EXPECT_EQ (getMicrophoneSetup (14).getName(), juce::String ("AB 200"));
}

// The array goes from two capsules to three while in use: the list has to grow, and the placement
// made for the old set-up stays.
TEST (MicrophoneSetup, DeccaTreeReplacesTwoCapsulesByThree)
{
    MicrophoneArray array;
    getMicrophoneSetup (5).getCapsules (array);
    array.setPosition ({ 0.5f, -4, 3 });
    array.setOrientationVector (1, 1);
    getMicrophoneSetup (1).getCapsules (array);
    EXPECT_EQ (array.getNumCapsules(), 3);
    EXPECT_EQ (array.getTypeId(), 1);
    EXPECT_FLOAT_EQ (array.getPosition().x, 0.5f);
    // (1, 1) was normalised when set, so x is 1 / sqrt (2), about 0.7071.
    EXPECT_FLOAT_EQ (array.getOrientation().x, std::sqrt (0.5f));
    EXPECT_EQ (array.getCapsule (1).getChannel(), MicrophoneCapsule::centreChannel);
}

TEST (MicrophoneSetup, DefaultMixerSettingsKeepPansSoloAndMute)
{
    MicrophoneMixerSettings settings;
    settings.resize (2);
    settings.setPan (0, 0.0f);
    settings.setPan (1, 1.0f);
    // A level that differs from the default 0, to show that levels are overwritten while pans and
    // mutes are not.
    settings.setLevel (0, -12.0f);
    settings.setMute (1, true);

    getMicrophoneSetup (1).getDefaultMixerSettings (settings);
    ASSERT_EQ (settings.getNumChannels(), 3);
    // Levels go by capsule index, and index 1 is the centre capsule of the Decca tree, hence -6 in
    // the middle.
    const float levels[] = { 0.0f, -6.0f, 0.0f };
    // The first two pans are the ones set above. The third channel is new and starts at 0.5.
    const float pans[] = { 0.0f, 1.0f, 0.5f };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (settings.getChannel (i).level, levels[i]) << i;
        EXPECT_EQ (settings.getChannel (i).pan, pans[i]) << i;
    }
    EXPECT_TRUE (settings.getChannel (1).mute);

    settings.setSolo (2, true);
    getMicrophoneSetup (9).getDefaultMixerSettings (settings);
    ASSERT_EQ (settings.getNumChannels(), 2);
    EXPECT_FALSE (settings.isAnySolo()); // the soloed channel was cut away
    // Channel 1 was at -6 as the Decca centre and returns to 0 as the right side of a pair, so
    // levels do not carry over between set-ups.
    EXPECT_EQ (settings.getChannel (1).level, 0.0f);
}

TEST (MicrophoneSetup, CoincidentPairsShareTheCentre)
{
    for (int id : { 10, 11, 12, 13 })
    {
        MicrophoneArray array;
        getMicrophoneSetup (id).getCapsules (array);
        for (const auto& capsule : array.getCapsules())
        {
            EXPECT_EQ (capsule.getPosition().x, 0.0f) << id;
            EXPECT_EQ (capsule.getPosition().y, 0.0f) << id;
        }
        // Exact equality holds if both capsules use the same sine with opposite sign. The next
        // check fixes which one faces left.
        EXPECT_EQ (array.getCapsule (0).getDirection().x, -array.getCapsule (1).getDirection().x) << id;
        EXPECT_LT (array.getCapsule (0).getDirection().x, 0.0f) << id;
    }
}

TEST (MicrophoneCapsule, DefaultsAndIgnoredZeroDirection)
{
    MicrophoneCapsule capsule;
    EXPECT_EQ (capsule.getDirection().y, 1.0f);
    EXPECT_EQ (capsule.getPolarPattern(), 0.0f);
    // Channel 0 is none of the channels 1 to 3 that the set-ups assign.
    EXPECT_EQ (capsule.getChannel(), 0);
    // The length is 5, so (3, 4, 0) is stored as (0.6, 0.8, 0). The zero vector set afterwards
    // cannot be normalised and must leave this direction standing.
    capsule.setDirection ({ 3, 4, 0 });
    EXPECT_FLOAT_EQ (capsule.getDirection().x, 0.6f);
    capsule.setDirection ({ 0, 0, 0 });
    EXPECT_FLOAT_EQ (capsule.getDirection().x, 0.6f);
    EXPECT_FLOAT_EQ (capsule.getDirection().y, 0.8f);
}
