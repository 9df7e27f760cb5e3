/*
 * Checks the byte encoding, decoding and defaults of two small settings, the room simulator
 * switches and the air absorption. Both are written to a binary value and read back, and both fall
 * back to their defaults when given an empty value or one of the wrong kind. The remaining tests
 * cover how setups compare when a NaN is involved and how the absorption amount shifts a distance.
 */
#include "stage/render/RoomSimulatorSetup.h"
#include "stage/rooms/AirAbsorptionSetting.h"

#include "stage/SceneBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tmv;
using tmvtest::SceneBytes;

TEST (RoomSimulatorSetup, DefaultsEncodeAsThreeOnesAndAZeroDouble)
{
    const RoomSimulatorSetup setup;
    EXPECT_EQ (tmvtest::blobBytes (setup.toVar()), SceneBytes().u8 (1).u8 (1).u8 (1).f64 (0.0).get());
    // Three one-byte switches plus an eight-byte double, with no padding between them.
    EXPECT_EQ (tmvtest::blobBytes (setup.toVar()).size(), 11u);
    EXPECT_EQ (setup.maxReflectionOrder(), 2);
}

TEST (RoomSimulatorSetup, RoundTripAndEmptyValues)
{
    RoomSimulatorSetup setup;
    setup.setPositioningOn (false);
    setup.setReflectionsOn (false);
    setup.setReservedValue (-2.75);
    RoomSimulatorSetup decoded;
    decoded.fromVar (setup.toVar());
    EXPECT_TRUE (decoded.isDirectOn());
    EXPECT_FALSE (decoded.isPositioningOn());
    EXPECT_FALSE (decoded.isReflectionsOn());
    EXPECT_EQ (decoded.getReservedValue(), -2.75);
    // Switching reflections off brings the highest order down from 2 to 0, which leaves the direct
    // sound.
    EXPECT_EQ (decoded.maxReflectionOrder(), 0);
    EXPECT_TRUE (decoded == setup);

    // Any non-zero byte reads as true.
    decoded.fromVar (SceneBytes().u8 (0).u8 (7).u8 (0xFF).f64 (1.0).toVar());
    EXPECT_FALSE (decoded.isDirectOn());
    EXPECT_TRUE (decoded.isPositioningOn());
    EXPECT_TRUE (decoded.isReflectionsOn());

    // The object still has direct sound off from the decode above, so the first value must really
    // restore the defaults rather than leave the fields untouched.
    std::vector<juce::var> values = tmvtest::emptyValues();
    for (const auto& v : tmvtest::wrongKindValues())
        values.push_back (v);
    for (size_t i = 0; i < values.size(); ++i)
    {
        decoded.fromVar (values[i]);
        EXPECT_TRUE (decoded == RoomSimulatorSetup()) << i;
        EXPECT_TRUE (decoded.isReflectionsOn()) << i;
    }
}

TEST (RoomSimulatorSetup, ComparisonTable)
{
    // NaN is neither less nor greater than any number, so an equality built on ordering finds no
    // difference. A plain == on the doubles would fail the two NaN rows.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    struct Row { double a, b; bool switchDiffers; bool equal; };
    const Row rows[] = {
        { 0.0, 0.0, false, true },
        { 0.0, 1.0, false, false },
        { nan, 1.0, false, true }, // unordered values count as equal
        { nan, nan, false, true },
        { 0.0, 0.0, true, false },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        RoomSimulatorSetup a, b;
        a.setReservedValue (row.a);
        b.setReservedValue (row.b);
        // The other setup keeps its default of direct sound on, so a true flag makes the two
        // differ in this switch alone.
        b.setDirectOn (! row.switchDiffers);
        EXPECT_EQ (a == b, row.equal) << row.a << " " << row.b;
        EXPECT_EQ (a != b, ! row.equal);
    }
}

TEST (AirAbsorptionSetting, EncodingRoundTripAndEmptyValues)
{
    AirAbsorptionSetting air;
    air.setAmount (-37.5);
    air.setOff (true);
    // The double comes first and the off flag last, the reverse of the simulator setup's layout.
    EXPECT_EQ (tmvtest::blobBytes (air.toVar()), SceneBytes().f64 (-37.5).u8 (1).get());

    AirAbsorptionSetting decoded;
    decoded.fromVar (air.toVar());
    EXPECT_EQ (decoded.getAmount(), -37.5);
    EXPECT_TRUE (decoded.isOff());

    std::vector<juce::var> values = tmvtest::emptyValues();
    for (const auto& v : tmvtest::wrongKindValues())
        values.push_back (v);
    for (size_t i = 0; i < values.size(); ++i)
    {
        decoded.fromVar (values[i]);
        EXPECT_EQ (decoded.getAmount(), 0.0) << i;
        EXPECT_FALSE (decoded.isOff()) << i;
    }
}

TEST (AirAbsorptionSetting, EffectiveDistance)
{
    // clang-format off
    struct Row { double amount; double offset; };
    // The rows fit an offset of -6 plus 0.8 per unit of positive amount or 0.4 per unit of
    // negative amount: 50 gives -6 + 40 = 34, and -50 gives -6 - 20 = -26. At amount -100 a
    // distance of 10 becomes -36, so the result is not clamped at zero.
    const Row rows[] = { { 100, 74 }, { 0, -6 }, { -100, -46 }, { 50, 34 }, { -50, -26 } };
    // clang-format on
    for (const auto& row : rows)
    {
        AirAbsorptionSetting air;
        air.setAmount (row.amount);
        EXPECT_NEAR (air.effectiveDistance (10.0), 10.0 + row.offset, 1.0e-12) << row.amount;
    }
}
