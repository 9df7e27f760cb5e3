/*
 * Pins down the sound source set-up from three sides: its encoded bytes, the defaults it takes
 * when a value cannot be decoded, and the geometry that turns its own speakers into places on the
 * stage. The encoding tests go through toVar and fromVar and compare fields as well as raw bytes.
 * The geometry tests set position and orientation first and then read the speakers through
 * worldSpeaker, which combines both with the speaker's local place. A new set-up and one decoded
 * from an empty value differ: the first has no speakers, the second has one.
 */
#include "stage/sources/SoundSourceSetup.h"

#include "stage/SceneBytes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tmv;
using tmvtest::SceneBytes;

namespace
{
constexpr double pi = 3.14159265358979323846;

void expectSpeaker (const SoundSourceSpeaker& actual, const SoundSourceSpeaker& expected)
{
    // Exact comparison is intended, since encoding stores the floats without rounding them.
    EXPECT_EQ (actual.position.x, expected.position.x);
    EXPECT_EQ (actual.position.y, expected.position.y);
    EXPECT_EQ (actual.position.z, expected.position.z);
    EXPECT_EQ (actual.direction.x, expected.direction.x);
    EXPECT_EQ (actual.direction.y, expected.direction.y);
    EXPECT_EQ (actual.direction.z, expected.direction.z);
    EXPECT_EQ (actual.directivity, expected.directivity);
}

/** The fixed defaults of an empty value, position and orientation included. */
void expectEmptyValueDefaults (const SoundSourceSetup& setup)
{
    EXPECT_FALSE (setup.getReservedFlag());
    // The assertion leaves only this helper, not the calling test. It keeps the next line from
    // asking for a speaker that is not there.
    ASSERT_EQ (setup.getNumSpeakers(), 1);
    expectSpeaker (setup.getSpeaker (0), { {}, { 0, 1, 0 }, 0.25f });
    EXPECT_EQ (setup.getPosition().x, 0.0f);
    EXPECT_EQ (setup.getPosition().y, 3.0f);
    EXPECT_EQ (setup.getPosition().z, 1.5f);
    EXPECT_EQ (setup.getOrientation().x, 0.0f);
    EXPECT_EQ (setup.getOrientation().y, -1.0f);
    EXPECT_EQ (setup.getOrientation().z, 0.0f);
}

// Position, angle, flag and number of speakers all differ from the defaults, so anything left over
// from this source is noticed after a failed decode.
SoundSourceSetup placedStereoSource()
{
    SoundSourceSetup setup;
    setup.setStereoPair (1.5f, 0.3f);
    setup.setPosition ({ -2, 5, 1 });
    setup.setAngleDegrees (30);
    setup.setReservedFlag (true);
    return setup;
}
} // namespace

TEST (SoundSourceSetup, NewSetUpDefaults)
{
    SoundSourceSetup setup;
    EXPECT_EQ (setup.getNumSpeakers(), 0);
    EXPECT_EQ (setup.getPosition().y, 3.0f);
    EXPECT_EQ (setup.getPosition().z, 1.5f);
    EXPECT_EQ (setup.getOrientation().y, -1.0f);
    EXPECT_FALSE (setup.getReservedFlag());
    // Without any speaker there is no directivity to read, and 0.5 is given instead.
    EXPECT_EQ (setup.firstDirectivity(), 0.5f);
}

TEST (SoundSourceSetup, SingleSpeakerEncodingIsByteExact)
{
    SoundSourceSetup setup;
    setup.setSingle (0.25f);
    // The layout is magic (4 bytes), flag (1), position (12), orientation (12) and speaker count
    // (4), 33 in all, then 28 bytes per speaker for position, direction and directivity: 33 + 28 =
    // 61.
    const auto bytes = tmvtest::blobBytes (setup.toVar());
    // clang-format off
    const auto expected = SceneBytes().i32 (0x1BA4F296).u8 (0).vec (0, 3, 1.5f).vec (0, -1, 0).i32 (1)
                              .vec (0, 0, 0).vec (0, 1, 0).f32 (0.25f).get();
    // clang-format on
    ASSERT_EQ (bytes.size(), 61u);
    EXPECT_EQ (bytes, expected);
    // Written out as literal bytes, so the byte order is checked without relying on the SceneBytes
    // helper: the lowest byte of the magic, 0x96, comes first and the flag follows the fourth.
    const std::uint8_t start[] = { 0x96, 0xF2, 0xA4, 0x1B, 0x00 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (bytes[(size_t) i], start[i]) << i;
}

TEST (SoundSourceSetup, RoundTripKeepsEveryField)
{
    const auto original = placedStereoSource();
    SoundSourceSetup decoded;
    decoded.fromVar (original.toVar());
    EXPECT_TRUE (decoded.getReservedFlag());
    EXPECT_EQ (decoded.getPosition().x, -2.0f);
    EXPECT_EQ (decoded.getOrientation().x, original.getOrientation().x);
    ASSERT_EQ (decoded.getNumSpeakers(), 2);
    for (int i = 0; i < 2; ++i)
        expectSpeaker (decoded.getSpeaker (i), original.getSpeaker (i));
    // Encoding again covers the fields that are not compared one by one above.
    EXPECT_EQ (tmvtest::blobBytes (decoded.toVar()), tmvtest::blobBytes (original.toVar()));
    EXPECT_EQ (tmvtest::blobBytes (decoded.toVar()).size(), 33u + 2u * 28u);
}

TEST (SoundSourceSetup, EmptyWrongKindAndWrongMagicDecodeToTheDefaults)
{
    std::vector<juce::var> values = tmvtest::emptyValues();
    for (const auto& v : tmvtest::wrongKindValues())
        values.push_back (v);
    auto wrongMagic = tmvtest::blobBytes (placedStereoSource().toVar());
    // Flips each bit of the first byte, so the magic is sure to differ while the rest of the blob
    // stays valid.
    wrongMagic[0] ^= 0xFF;
    values.push_back (juce::var (juce::MemoryBlock (wrongMagic.data(), wrongMagic.size())));

    // Decoded into a set-up that held a placed, turned stereo source: nothing of it is kept, so
    // what an empty value sounds like does not depend on what was there before.
    for (size_t i = 0; i < values.size(); ++i)
    {
        SCOPED_TRACE (i);
        auto setup = placedStereoSource();
        setup.fromVar (values[i]);
        expectEmptyValueDefaults (setup);
    }
}

TEST (SoundSourceSetup, AnglesCountFromMinusY)
{
    SoundSourceSetup setup;
    setup.setAngleDegrees (0);
    // Only near zero, because the sine of a rounded pi is not exactly 0.
    EXPECT_NEAR (setup.getOrientation().x, 0.0f, 1.0e-7f);
    EXPECT_EQ (setup.getOrientation().y, -1.0f);
    EXPECT_EQ (setup.getAngleDegrees(), 0.0);

    for (double degrees : { 90.0, -90.0, 45.0, -135.0, 179.0, 180.0 })
    {
        SCOPED_TRACE (degrees);
        setup.setAngleDegrees (degrees);
        // The orientation is (sin a, cos a) with a half a turn ahead of the angle. For 90 degrees
        // a is 270 degrees, which gives (-1, 0).
        const double a = degrees * pi / 180.0 + pi;
        EXPECT_NEAR (setup.getOrientation().x, std::sin (a), 1.0e-6);
        EXPECT_NEAR (setup.getOrientation().y, std::cos (a), 1.0e-6);
        EXPECT_NEAR (setup.getAngleDegrees(), degrees, 1.0e-4);
        EXPECT_NEAR (setup.getAngleTurns(), degrees / 360.0, 1.0e-6);
        // The range is open at -180 and closed at 180. At 180 degrees x is only a rounding error
        // away from 0, and its sign must not turn the result into -180.
        EXPECT_GT (setup.getAngleDegrees(), -180.0);
        EXPECT_LE (setup.getAngleDegrees(), 180.0);
    }

    setup.setAngleTurns (0.25);
    EXPECT_NEAR (setup.getOrientation().x, -1.0f, 1.0e-6f);
}

TEST (SoundSourceSetup, ZeroLengthOrientationRequestIsIgnored)
{
    SoundSourceSetup setup;
    // Scaled to unit length: 3 and 4 have length 5, giving 0.6 and 0.8.
    setup.setOrientationVector (3, 4);
    EXPECT_FLOAT_EQ (setup.getOrientation().x, 0.6f);
    // Neither a zero vector nor one with a NaN has a direction to scale to, so the previous
    // orientation must survive both calls.
    setup.setOrientationVector (0, 0);
    setup.setOrientationVector (std::nanf (""), 1);
    EXPECT_FLOAT_EQ (setup.getOrientation().x, 0.6f);
    EXPECT_FLOAT_EQ (setup.getOrientation().y, 0.8f);
}

TEST (SoundSourceSetup, WorldSpeakersAreRotatedAndMoved)
{
    SoundSourceSetup setup;
    setup.setStereoPair (1.0f, 0.7f);
    setup.setPosition ({ 1, 2, 3 });
    setup.setOrientation ({ 1, 0, 0 }); // a = 90 degrees
    // The left speaker stands at x = -0.5 in the source's own frame. Turning its forward axis from
    // +y to +x takes that point to (0, 0.5), and adding the position gives (1, 2.5, 3).
    const auto left = setup.worldSpeaker (0);
    EXPECT_FLOAT_EQ (left.position.x, 1.0f);
    EXPECT_FLOAT_EQ (left.position.y, 2.5f);
    EXPECT_FLOAT_EQ (left.position.z, 3.0f);
    EXPECT_FLOAT_EQ (left.direction.x, 1.0f);
    EXPECT_FLOAT_EQ (left.direction.y, 0.0f);
    EXPECT_EQ (left.directivity, 0.7f);

    // Index 2 is past the pair. The result is x = 0 and not the source's own x of 1, so an invalid
    // index is not moved to the source's place.
    const auto outside = setup.worldSpeaker (2);
    EXPECT_EQ (outside.position.x, 0.0f);

    setup.setAllDirectivities (0.1f);
    EXPECT_EQ (setup.firstDirectivity(), 0.1f);
    EXPECT_EQ (setup.getSpeaker (1).directivity, 0.1f);
}

TEST (SoundSourceSetup, ConstrainedPositionKeepsSpeakersOnStage)
{
    // As the rows below show, x runs from -10 to 10, y from -8.5 to 23 - 8.5 = 14.5 and z from 0
    // to 10.
    const StageSize stage { 20, 23, 10, 8.5 };
    SoundSourceSetup setup;
    setup.setStereoPair (2.0f, 0.5f);
    // Facing +y leaves the local axes unturned, so the speakers stand 1 m to the left and right of
    // the position. The default orientation would swap the sides.
    setup.setOrientation ({ 0, 1, 0 });

    // clang-format off
    struct Row { Vector3 position; Vector3 expected; };
    const Row rows[] = {
        { { 0, 3, 1 }, { 0, 3, 1 } },         // inside stays
        { { 9.5f, 3, 1 }, { 9, 3, 1 } },      // right speaker 0.5 m out
        { { 0, 15, -1 }, { 0, 14.5f, 0 } },   // beyond the far edge and below the floor
        { { -12, -9, 12 }, { -9, -8.5f, 10 } }, // the left speaker, 3 m out, wins over the right one
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.position.x << ", " << row.position.y);
        setup.setPositionConstrained (row.position, stage);
        EXPECT_NEAR (setup.getPosition().x, row.expected.x, 1.0e-5f);
        EXPECT_NEAR (setup.getPosition().y, row.expected.y, 1.0e-5f);
        EXPECT_NEAR (setup.getPosition().z, row.expected.z, 1.0e-5f);
        for (int i = 0; i < 2; ++i)
        {
            const auto onStage = setup.worldSpeaker (i);
            // Clamping a point that is already on stage changes nothing, so equality proves that
            // the whole pair was moved inside.
            const auto clamped = stage.clamp (onStage.position);
            EXPECT_NEAR (clamped.x, onStage.position.x, 1.0e-5f);
            EXPECT_NEAR (setup.constrainedWorldSpeaker (i, stage).position.x, onStage.position.x, 1.0e-5f);
        }
    }

    // With no speakers nothing can stick out, so even a position far off the stage is returned as
    // it is.
    SoundSourceSetup empty;
    empty.setPosition ({ 100, 100, 100 });
    EXPECT_EQ (empty.constrainedPosition (stage).x, 100.0f);
}
