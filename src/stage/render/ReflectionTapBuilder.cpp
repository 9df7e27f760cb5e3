#include "stage/render/ReflectionTapBuilder.h"

#include "state/ParameterLevels.h"
#include "stage/sources/SourceCapsulePath.h"

#include <cmath>

namespace tmv
{
namespace
{
constexpr int maxSurfaceFactors = 32;

// Surface factors by surface index: sign, then the exponent e of 10^e.
constexpr SurfaceFactor cathedralFactors[] = { { -1, 0.0 }, { 1, 0.0 }, { 1, 0.0 }, { 1, 0.0 }, { -1, 0.0 }, { 1, 0.0 } };
constexpr SurfaceFactor chamberFactors[] = { { -1, 0.0 }, { 1, -0.1 }, { 1, 0.0 }, { 1, -0.1 }, { -1, 0.0 }, { 1, -0.2 } };
constexpr SurfaceFactor churchFactors[] = {
    { -1, 0.0 }, { 1, -0.05 }, { 1, 0.0 }, { 1, 0.0 },   { 1, -0.05 }, { 1, -0.05 }, { -1, 0.0 }, { 1, 0.0 }, { 1, -0.05 },
    { 1, 0.0 },  { 1, -0.05 }, { 1, -0.05 }, { 1, 0.0 }, { 1, 0.0 },   { 1, 0.0 },   { 1, 0.0 },  { 1, 0.1 }, { 1, -0.15 },
};
constexpr SurfaceFactor concertHallAFactors[] = { { -1, 0.0 }, { 1, 0.0 }, { 1, 0.0 }, { 1, 0.0 }, { -1, 0.0 }, { 1, -0.2 } };
// Concert Hall B's entry 10 is the second half of its ceiling over the stage and reflects as entry 5.
constexpr SurfaceFactor concertHallBFactors[] = { { 1, -0.15 }, { -1, 0.0 }, { -1, 0.0 }, { 1, 0.0 }, { 1, 0.0 },
                                                  { -1, 0.0 },  { 1, 0.0 },  { -1, 0.0 }, { 1, 0.0 }, { -1, 0.0 },
                                                  { -1, 0.0 } };
constexpr SurfaceFactor operaFactors[] = { { -1, -0.15 }, { 1, -0.1 },   { 1, 0.05 },   { -1, -0.05 }, { 1, -0.1 },
                                           { -1, -0.15 }, { -1, -0.15 }, { -1, -0.05 }, { 1, 0.0 },    { 1, -0.3 } };
constexpr SurfaceFactor scoringStageAFactors[] = { { -1, -0.05 }, { 1, -0.1 }, { 1, 0.0 },   { 1, -0.1 }, { -1, -0.05 },
                                                   { 1, 0.05 },   { 1, 0.05 }, { -1, -0.2 }, { -1, 0.05 } };
constexpr SurfaceFactor scoringStageBFactors[] = { { -1, -0.2 }, { 1, -0.25 }, { 1, 0.0 }, { -1, -0.2 },
                                                   { 1, -0.25 }, { -1, 0.15 }, { 1, -0.3 } };
constexpr SurfaceFactor studioFactors[] = { { -1, 0.0 }, { 1, -0.15 }, { 1, 0.0 }, { 1, -0.15 },
                                            { -1, -0.15 }, { -1, 0.0 }, { 1, -0.25 } };

template <int N>
constexpr ReflectionTapRoomConstants roomConstants (float offsetMs, double maxDelayMs, float secondOrderFactor,
                                                    float fadeInMs, const SurfaceFactor (&factors)[N]) noexcept
{
    static_assert (N <= maxSurfaceFactors);
    return { offsetMs, maxDelayMs, secondOrderFactor, fadeInMs, 1.0f / fadeInMs, factors, N };
}

// Speed of sound 343 m/s, as ms per m.
constexpr double msPerMetre = (1.0 / 343.0) * 1000.0;
} // namespace

namespace reflectionTapRooms
{
    const ReflectionTapRoomConstants cathedral = roomConstants (1.67f, 280.0, -2.0f, 30.0f, cathedralFactors);
    const ReflectionTapRoomConstants chamber = roomConstants (1.69f, 190.0, -1.5f, 20.0f, chamberFactors);
    const ReflectionTapRoomConstants church = roomConstants (1.58f, 400.0, -1.4f, 20.0f, churchFactors);
    const ReflectionTapRoomConstants concertHallA = roomConstants (2.04f, 300.0, -1.5f, 20.0f, concertHallAFactors);
    const ReflectionTapRoomConstants concertHallB = roomConstants (0.46f, 300.0, -1.5f, 20.0f, concertHallBFactors);
    const ReflectionTapRoomConstants opera = roomConstants (1.58f, 300.0, -1.5f, 20.0f, operaFactors);
    const ReflectionTapRoomConstants scoringStageA = roomConstants (1.69f, 190.0, -1.0f, 20.0f, scoringStageAFactors);
    const ReflectionTapRoomConstants scoringStageB = roomConstants (1.65f, 300.0, -0.8f, 20.0f, scoringStageBFactors);
    const ReflectionTapRoomConstants studio = roomConstants (1.67f, 190.0, -0.8f, 20.0f, studioFactors);
} // namespace reflectionTapRooms

float reflectionSurfaceFactor (const ReflectionTapRoomConstants& room, int surfaceIndex) noexcept
{
    if (surfaceIndex < 0 || surfaceIndex >= room.surfaceFactorCount)
        return 1.0f;

    const auto& f = room.surfaceFactors[surfaceIndex];
    const double magnitude = std::pow (10.0, f.exponent);
    return (float) (f.sign < 0 ? -magnitude : magnitude);
}

void buildReflectionTaps (ReflectionTapList& taps, const SourceCapsulePath& path, float level,
                          const ReflectionTapRoomConstants& room)
{
    float factors[maxSurfaceFactors];
    for (int s = 0; s < room.surfaceFactorCount && s < maxSurfaceFactors; ++s)
        factors[s] = reflectionSurfaceFactor (room, s);

    auto factor = [&] (int s) { return s >= 0 && s < room.surfaceFactorCount ? factors[s] : 1.0f; };

    const auto trimmedLevel = (float) (std::pow (10.0, 0.025) * (double) level); // +0.5 dB
    const auto threshold = decibelsToGain (-70.0);
    const auto& reflections = path.reflections;
    const int first = taps.size();

    // Entry 0 is the direct sound, which the direct-signal stage renders.
    for (int i = 1; i < reflections.size(); ++i)
    {
        const auto& r = reflections.getReference (i);
        if (r.order > 2)
            break; // sorted by order: nothing later is examined

        const double delay = (double) r.distance * msPerMetre - (double) room.offsetMs;
        const float a = path.reflectionDistanceAndGain (i).gain;

        if (delay > room.maxDelayMs)
            continue;

        float g;
        if (r.order == 1)
            g = factor (r.surfaces[0]) * a;
        else if (r.order == 2)
            g = factor (r.surfaces[0]) * a * factor (r.surfaces[1]) * room.secondOrderFactor;
        else
            break;

        g *= trimmedLevel;

        // A gain or delay that is not a finite number (damaged scene data) is never a tap.
        if (std::abs (g) > threshold && std::isfinite (g) && std::isfinite (delay))
            taps.add ({ g, (float) delay });
    }

    // Early taps fade in; a negative delay gives a tiny inverted gain.
    for (int t = first; t < taps.size(); ++t)
    {
        auto& tap = taps.getReference (t);
        if (tap.delay < room.fadeInMs)
        {
            const float x = tap.delay * room.inverseFadeInMs;
            tap.gain *= x * x * x;
        }
    }
}
} // namespace tmv
