/*
 * Checks the microphone array through its public calls: defaults, binary encoding, angles, world
 * positions and the shift that brings capsules back onto the stage. Capsules mostly come from
 * getMicrophoneSetup (id).getCapsules (array), which fills the array before a test moves or turns
 * it. Encoding tests pass the value of toVar() to fromVar() and then compare stored fields
 * exactly. The two local helpers supply a fully placed three-capsule array and the comparison used
 * after decoding.
 */
#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneSetup.h"

#include "stage/SceneBytes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tmv;
using tmvtest::SceneBytes;

namespace
{
// Position and angle are moved off the defaults, so a decoder that loses the placement or resets
// it is noticed.
MicrophoneArray deccaArray()
{
    MicrophoneArray array;
    getMicrophoneSetup (1).getCapsules (array);
    array.setPosition ({ 1, -2, 3 });
    array.setAngle (0.1);
    return array;
}

// Exact equality is right here because floats are stored bit for bit. The ASSERT leaves this
// helper when the counts differ, so the loop cannot index past the shorter list, but the calling
// test carries on.
void expectSameArray (const MicrophoneArray& a, const MicrophoneArray& b)
{
    EXPECT_EQ (a.getTypeId(), b.getTypeId());
    EXPECT_EQ (a.getPosition().y, b.getPosition().y);
    EXPECT_EQ (a.getOrientation().x, b.getOrientation().x);
    ASSERT_EQ (a.getNumCapsules(), b.getNumCapsules());
    for (int i = 0; i < a.getNumCapsules(); ++i)
    {
        EXPECT_EQ (a.getCapsule (i).getPosition().x, b.getCapsule (i).getPosition().x) << i;
        EXPECT_EQ (a.getCapsule (i).getDirection().x, b.getCapsule (i).getDirection().x) << i;
        EXPECT_EQ (a.getCapsule (i).getPolarPattern(), b.getCapsule (i).getPolarPattern()) << i;
        EXPECT_EQ (a.getCapsule (i).getChannel(), b.getCapsule (i).getChannel()) << i;
    }
}
} // namespace

TEST (MicrophoneArray, NewArrayDefaults)
{
    MicrophoneArray array;
    EXPECT_EQ (array.getNumCapsules(), 0);
    // A new array already carries the EBS id 5 although it holds no capsules until a set-up fills
    // it.
    EXPECT_EQ (array.getTypeId(), 5);
    EXPECT_EQ (array.getPosition().y, -3.0f);
    EXPECT_EQ (array.getPosition().z, 2.5f);
    EXPECT_EQ (array.getOrientation().y, 1.0f);
}

TEST (MicrophoneArray, EbsEncodingIsByteExact)
{
    MicrophoneArray array;
    getMicrophoneSetup (5).getCapsules (array);
    const auto bytes = tmvtest::blobBytes (array.toVar());
    // The header takes 4 + 4 + 12 + 12 + 4 = 36 bytes and a capsule 12 + 12 + 4 + 4 = 32, so two
    // capsules give 36 + 2 * 32 = 100.
    ASSERT_EQ (bytes.size(), 100u);
    // Little-endian: the magic 0x4D694172 starts with its lowest byte 0x72, and type id 5 follows
    // as 05 00 00 00.
    const std::uint8_t start[] = { 0x72, 0x41, 0x69, 0x4D, 0x05, 0x00, 0x00, 0x00 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (bytes[(size_t) i], start[i]) << i;

    SceneBytes expected;
    expected.i32 (0x4D694172).i32 (5).vec (0, -3, 2.5f).vec (0, 1, 0).i32 (2);
    for (int i = 0; i < 2; ++i)
    {
        const auto& c = array.getCapsule (i);
        // The direction is read back from the array, as a sine recomputed here could differ in the
        // last bit and break the byte comparison.
        expected.vec (i == 0 ? -0.125f : 0.125f, 0, 0).vec (c.getDirection().x, c.getDirection().y, 0).f32 (0.5f).i32 (i + 1);
    }
    EXPECT_EQ (bytes, expected.get());
}

TEST (MicrophoneArray, RoundTrip)
{
    const auto original = deccaArray();
    MicrophoneArray decoded;
    decoded.fromVar (original.toVar());
    expectSameArray (decoded, original);
}

// A value that is no blob at all loads the EBS capsules but leaves position and orientation alone,
// unlike a blob with a bad magic, which changes nothing.
TEST (MicrophoneArray, EmptyAndWrongKindGiveEbsAndKeepPlacement)
{
    std::vector<juce::var> values = tmvtest::emptyValues();
    for (const auto& v : tmvtest::wrongKindValues())
        values.push_back (v);
    for (size_t i = 0; i < values.size(); ++i)
    {
        SCOPED_TRACE (i);
        auto array = deccaArray();
        array.fromVar (values[i]);
        EXPECT_EQ (array.getTypeId(), 5);
        EXPECT_EQ (array.getNumCapsules(), 2);
        EXPECT_EQ (array.getCapsule (0).getPolarPattern(), 0.5f);
        EXPECT_EQ (array.getPosition().x, 1.0f);
        EXPECT_EQ (array.getOrientation().x, deccaArray().getOrientation().x);
    }
}

TEST (MicrophoneArray, MissingOrWrongMagicLeavesTheArrayUnchanged)
{
    auto bytes = tmvtest::blobBytes (deccaArray().toVar());
    // Clears the top byte of the little-endian magic. The other two values are too short to hold a
    // magic.
    bytes[3] = 0x00;
    for (const auto& value : { juce::var (juce::MemoryBlock (bytes.data(), bytes.size())), juce::var (juce::MemoryBlock (bytes.data(), 3)),
                               juce::var (juce::MemoryBlock()) })
    {
        auto array = deccaArray();
        array.fromVar (value);
        expectSameArray (array, deccaArray());
    }
}

TEST (MicrophoneArray, AnglesAndOrientation)
{
    MicrophoneArray array;
    array.setAngle (0);
    EXPECT_EQ (array.getOrientation().x, 0.0f);
    EXPECT_EQ (array.getOrientation().y, 1.0f);
    // Angles count in turns from +y towards +x. For -0.4 both x and y are negative, so
    // getAngleTurns() needs both components: the arcsine of x alone would give -0.1.
    for (double turns : { 0.25, -0.25, 0.125, 0.5, -0.4 })
    {
        array.setAngle (turns);
        EXPECT_NEAR (array.getOrientation().x, std::sin (turns * 2 * 3.14159265358979323846), 1.0e-6) << turns;
        EXPECT_NEAR (array.getAngleTurns(), turns, 1.0e-6) << turns;
    }
    array.setOrientationVector (-2, 0);
    EXPECT_EQ (array.getOrientation().x, -1.0f);
    // A zero vector has no direction to normalise, so the last orientation stays.
    array.setOrientationVector (0, 0);
    EXPECT_EQ (array.getOrientation().x, -1.0f);
    EXPECT_EQ (array.getOrientation().y, 0.0f);
}

TEST (MicrophoneArray, WorldCapsulesAreRotatedAndMoved)
{
    MicrophoneArray array;
    getMicrophoneSetup (1).getCapsules (array);
    array.setPosition ({ 0, -3, 2 });
    array.setOrientation ({ -1, 0, 0 }); // turned a quarter to the left
    // The array's forward axis now points to -x, so 1.2 forward becomes (-1.2, 0, 0), and adding
    // the position gives (-1.2, -3, 2).
    const auto centre = array.worldCapsule (1); // (0, 1.2, 0) relative
    EXPECT_FLOAT_EQ (centre.position.x, -1.2f);
    EXPECT_FLOAT_EQ (centre.position.y, -3.0f);
    EXPECT_FLOAT_EQ (centre.position.z, 2.0f);
    EXPECT_FLOAT_EQ (centre.direction.x, -1.0f);
    EXPECT_EQ (centre.order, 0);
    // Indexes 3 and -1 lie outside the three capsules and must yield a harmless default value.
    EXPECT_EQ (array.worldCapsule (3).position.x, 0.0f);
    EXPECT_EQ (array.worldCapsule (-1).order, 0);
}

TEST (MicrophoneArray, ConstrainedPosition)
{
    const StageSize stage { 20, 23, 10, 8.5 }; // far edge y = 14.5, sides x = -10 and 10
    MicrophoneArray farArray;
    getMicrophoneSetup (2).getCapsules (farArray);
    farArray.setPosition ({ 0, 15.5f, 2 });
    // Both capsules sit at y = 15.5, 1 m past the far edge, so the whole array moves back by 1 to
    // 14.5 and x stays.
    const auto far = farArray.constrainedPosition (stage);
    EXPECT_NEAR (far.y, 14.5f, 1.0e-5f);
    EXPECT_EQ (far.x, 0.0f);

    MicrophoneArray wide; // left capsule 0.2 m beyond the left edge, right one 0.5 m beyond the right
    wide.setSpacedPair (20.7f);
    wide.setPosition ({ 0.15f, 0, 2 });
    const auto moved = wide.constrainedPosition (stage);
    // Capsules at -10.2 and 10.5 overshoot by 0.2 and 0.5. The larger overshoot decides: 0.15 -
    // 0.5 = -0.35, which leaves the left capsule at -10.7.
    EXPECT_NEAR (moved.x, -0.35f, 1.0e-5f);
    EXPECT_EQ (moved.y, 0.0f);
    EXPECT_LT (wide.constrainedWorldCapsule (0, stage).position.x, -10.0f); // not every part ends inside

    wide.setPositionConstrained ({ 0.15f, 0, 2 }, stage);
    EXPECT_NEAR (wide.getPosition().x, -0.35f, 1.0e-5f);

    // Without capsules nothing can lie outside, so the position comes back unclamped.
    MicrophoneArray none;
    none.setPosition ({ 50, 50, 50 });
    EXPECT_EQ (none.constrainedPosition (stage).x, 50.0f);
}
