/*
 * Checks how the level meter turns decibels into lit segments, how it limits its input, and what
 * it paints. A level passed to setLevel() is first held within -100 to 0 dB; both the segment
 * count and the picture follow from that limited value.
 */
#include "ui/instance/LevelMeterComponent.h"

#include "support/UiRender.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tmv;

// The rows fit 33 * (1 + dB / 100)^4, rounded down. At -20 dB that is 33 * 0.8^4 = 13.5, so 13
// segments; at -60 dB it is 0.84, so none is lit although the level is above the floor. Values
// outside the range give the count of the nearest end.
TEST (LevelMeterComponent, LitSegmentsFollowTheFourthPowerOfTheLevel)
{
    // clang-format off
    const struct { double decibels; int lit; } rows[] = {
        { 0.0, 33 }, { -6.0, 25 }, { -12.0, 19 }, { -20.0, 13 }, { -40.0, 4 }, { -50.0, 2 }, { -55.0, 1 },
        { -60.0, 0 }, { -100.0, 0 }, { 3.0, 33 }, { -150.0, 0 },
    };
    // clang-format on
    LevelMeterComponent meter;
    for (const auto& row : rows)
    {
        meter.setLevel (row.decibels);
        EXPECT_EQ (meter.getLitSegments(), row.lit) << row.decibels << " dB";
    }
}

TEST (LevelMeterComponent, ClampsToItsRangeAndReadsNaNAsSilence)
{
    LevelMeterComponent meter;
    EXPECT_EQ (meter.getBounds(), juce::Rectangle<int> (0, 0, 18, 166));
    EXPECT_EQ (meter.getLevel(), -100.0);
    meter.setLevel (3.0);
    EXPECT_EQ (meter.getLevel(), 0.0) << "+3 dB shows as full scale";
    // NaN compares false with everything, so ordinary limiting may let it through. The meter has
    // to turn it into the floor value.
    meter.setLevel (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (meter.getLevel(), -100.0);
}

TEST (LevelMeterComponent, OnlyTheLitSegmentsGetColour)
{
    LevelMeterComponent meter;
    meter.setLevel (-40.0); // four segments: tops at 146, 151, 156 and 161
    const auto image = tmvtest::renderComponent (meter);
    // The segments are 5 px apart, so y = 163 lies inside the bottom one, which starts at 161. The
    // fifth segment, the first unlit one, starts at 141, and the second pixel is taken there.
    const auto lit = image.getPixelAt (8, 163);
    const auto dim = image.getPixelAt (8, 141);
    EXPECT_GT (lit.getGreen(), 60) << "the bottom segment is green";
    EXPECT_LT (lit.getRed(), 60);
    EXPECT_LT (dim.getAlpha(), 60) << "above the lit ones only the faint outline";
}
