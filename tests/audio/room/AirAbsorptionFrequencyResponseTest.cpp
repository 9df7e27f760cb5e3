/*
 * Tests the gain curve that air gives a sound over a distance, as a function of frequency. The
 * expected values come from a separate implementation of the general absorption formulas,
 * evaluated for one fixed state of the air. Further tests check what follows from a loss in
 * decibels that is proportional to distance: a gain of 1 at zero distance, a boost for negative
 * distances and a fall towards higher frequencies. Very small gains are cut to exactly zero.
 */
#include "audio/room/AirAbsorptionFrequencyResponse.h"

#include <gtest/gtest.h>

#include <cmath>

using tmv::AirAbsorptionFrequencyResponse;

namespace
{
/** Pure-tone absorption of air in dB per m by the standard's general formulas, from temperature
    (K), relative humidity (%) and pressure (kPa): an independent reference for the fixed air. */
double standardAbsorptionDbPerMetre (double f, double kelvin, double humidity, double kPa)
{
    const double pr = 101.325, t0 = 293.15, t01 = 273.16;
    // At 293.15 K this is about 0.023, so 50 % relative humidity gives h of about 1.15 %.
    const double saturation = std::pow (10.0, -6.8346 * std::pow (t01 / kelvin, 1.261) + 4.6151);
    const double h = humidity * saturation * pr / kPa; // molar concentration of water vapour, %
    // For the air used in the test, frO is about 35 kHz and frN about 330 Hz. In the sum below,
    // each term grows with f * f well under its frequency and, once multiplied by f * f, levels
    // off well above it.
    const double frO = kPa / pr * (24.0 + 4.04e4 * h * (0.02 + h) / (0.391 + h));
    const double frN = kPa / pr * std::pow (kelvin / t0, -0.5)
                       * (9.0 + 280.0 * h * std::exp (-4.170 * (std::pow (kelvin / t0, -1.0 / 3.0) - 1.0)));
    return 8.686 * f * f
           * (1.84e-11 * pr / kPa * std::sqrt (kelvin / t0)
              + std::pow (kelvin / t0, -2.5)
                    * (0.01275 * std::exp (-2239.1 / kelvin) / (frO + f * f / frO)
                       + 0.1068 * std::exp (-3352.0 / kelvin) / (frN + f * f / frN)));
}

float gainAt (double metres, float frequency)
{
    AirAbsorptionFrequencyResponse response;
    response.setDistance (metres);
    return response.getGain (frequency);
}
} // namespace

TEST (AirAbsorptionFrequencyResponse, GainIsExactlyOneAtZeroHertzAndEverywhereAtZeroDistance)
{
    // Equality is exact even for 3300 m and for negative distances: at 0 Hz there is no absorption
    // for the distance to multiply.
    for (const double metres : { 0.0, 1.0, -46.0, 74.0, 3300.0 })
        EXPECT_EQ (gainAt (metres, 0.0f), 1.0f) << metres << " m";

    for (const float f : { 0.0f, 20.0f, 1000.0f, 24000.0f, 48000.0f })
        EXPECT_EQ (gainAt (0.0, f), 1.0f) << f << " Hz";

    AirAbsorptionFrequencyResponse fresh;
    EXPECT_EQ (fresh.getDistance(), 0.0);
    EXPECT_EQ (fresh.getGain (20000.0f), 1.0f);
}

TEST (AirAbsorptionFrequencyResponse, FollowsTheStandardAbsorptionOfAirAt20DegreesAndHalfHumidityWeightedBy1Point2)
{
    for (const double f : { 63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0, 20000.0, 40000.0 })
    {
        const double expected = -1.2 * standardAbsorptionDbPerMetre (f, 293.15, 50.0, 101.325) * 10.0;
        const double measured = 20.0 * std::log10 ((double) gainAt (10.0, (float) f));
        // The tolerance is 1 % of the expected loss. The small constant keeps it usable at 63 Hz,
        // where the loss over 10 m is tiny.
        EXPECT_NEAR (measured, expected, std::abs (expected) * 0.01 + 1e-6) << f << " Hz";
    }
}

TEST (AirAbsorptionFrequencyResponse, DecibelsScaleWithDistanceAndANegativeDistanceBoosts)
{
    for (const float f : { 500.0f, 4000.0f, 12000.0f, 22050.0f })
    {
        SCOPED_TRACE (testing::Message() << f << " Hz");
        const double one = 20.0 * std::log10 ((double) gainAt (5.0, f));
        EXPECT_LT (one, 0.0);
        // 20 m is four times 5 m, so the decibels must be four times as many. The fixed part of
        // the tolerance covers the rounding of a float gain close to 1.
        EXPECT_NEAR (20.0 * std::log10 ((double) gainAt (20.0, f)), 4.0 * one, std::abs (one) * 1e-5 + 2e-6);
        EXPECT_NEAR (20.0 * std::log10 ((double) gainAt (-5.0, f)), -one, std::abs (one) * 1e-5 + 2e-6);
        EXPECT_GT (gainAt (-5.0, f), 1.0f);
    }
}

TEST (AirAbsorptionFrequencyResponse, FallsWithFrequencyAndIsExactlyZeroAtMinus100DecibelsOrBelow)
{
    float previous = 1.0f;
    for (int k = 1; k <= 96; ++k)
    {
        // The distance has to keep the gain above the cut to zero up to 48 kHz, because two zeros
        // in a row would fail the strict comparison.
        const float g = gainAt (30.0, 500.0f * (float) k);
        EXPECT_LT (g, previous) << 500 * k << " Hz";
        previous = g;
    }

    // 20 kHz loses about 0.63 dB per m: 1000 m is far below -100 dB, 100 m (about -63 dB) is not.
    EXPECT_EQ (gainAt (1000.0, 20000.0f), 0.0f);
    EXPECT_GT (gainAt (100.0, 20000.0f), 0.0f);
    // About -63 dB is a gain near 0.0007, just under the limit of 0.001, which is -60 dB.
    EXPECT_LT (gainAt (100.0, 20000.0f), 1.0e-3f);
}
