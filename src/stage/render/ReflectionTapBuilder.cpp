#include "stage/render/ReflectionTapBuilder.h"

#include "stage/rooms/TmvRoom.h"
#include "stage/sources/SourceCapsulePath.h"
#include "state/ParameterLevels.h"

#include <cmath>

namespace tmv
{
namespace
{
// Speed of sound 343 m/s, as ms per m.
constexpr double msPerMetre = (1.0 / 343.0) * 1000.0;
} // namespace

void buildReflectionTaps (ReflectionTapList& taps, const SourceCapsulePath& path, float level,
                          const ReflectionTapRoomConstants& room)
{
    float factors[ReflectionTapRoomConstants::maxSurfaceFactors];
    for (int s = 0; s < room.surfaceFactorCount && s < ReflectionTapRoomConstants::maxSurfaceFactors; ++s)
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

void buildReflectionTaps (ReflectionTapLists& out, const TmvRoom& room, const SourceCapsulePath& path)
{
    out.clear();
    const auto* constants = room.getReflectionTapConstants();
    if (constants == nullptr)
        return;

    ReflectionTapList taps;
    buildReflectionTaps (taps, path, (float) std::pow (10.0, room.getReflectionLevelExponent()), *constants);
    out.add (std::move (taps));
}
} // namespace tmv
