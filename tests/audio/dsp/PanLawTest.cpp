/*
 * Checks two gain curves against closed forms: the shared law is a square root scaled by 10^0.15,
 * which is 3 dB, and a default-constructed one returns its argument.
 */
#include "audio/dsp/PanLaw.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tmv;

TEST (PanLaw, CompensatedLawIsConstantPowerWithThreeDecibelsAtTheSides)
{
    const double compensation = std::pow (10.0, 0.15);

    for (const float x : { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (x);
        const double expected = compensation * std::sqrt ((double) x);
        EXPECT_NEAR (getPanLaw().gain (x), expected, 1e-6 * (1.0 + expected));
    }

    // Left and right of one position sum to the same power everywhere: 10^0.3.
    for (const float pan : { 0.0f, 0.3f, 0.5f, 0.9f })
    {
        // The squares add up to 10^0.3 * ((1 - pan) + pan), so pan cancels out.
        const double l = getPanLaw().gain (1.0f - pan), r = getPanLaw().gain (pan);
        EXPECT_NEAR (l * l + r * r, std::pow (10.0, 0.3), 1e-5) << pan;
    }

    // In the centre 1.4125 * 0.7071 gives 0.9988, close to unity.
    EXPECT_NEAR (getPanLaw().gain (0.5f), 0.9988, 1e-4);
    EXPECT_NEAR (20.0 * std::log10 (getPanLaw().gain (1.0f)), 3.0, 1e-5);
}

TEST (PanLaw, BaseLawIsLinear)
{
    const PanLaw linear;
    for (const float x : { 0.0f, 0.2f, 0.5f, 1.0f })
        EXPECT_EQ (linear.gain (x), x);
}
