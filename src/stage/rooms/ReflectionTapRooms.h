#pragma once

#include <cstdint>

namespace tmv
{
/** One surface factor of a room's tap builder: sign x 10^exponent. */
struct SurfaceFactor
{
    std::int32_t sign;
    double exponent;
};

/** What sets one room's taps apart: its constants and its table of surface factors. */
struct ReflectionTapRoomConstants
{
    /** Most surface factors a room's table may hold. */
    static constexpr int maxSurfaceFactors = 32;

    /** ms subtracted from every delay. */
    float offsetMs;
    /** Taps later than this (ms) are dropped. */
    double maxDelayMs;
    /** Extra linear factor of second-order reflections. */
    float secondOrderFactor;
    /** T: taps earlier than this (ms) fade in. */
    float fadeInMs;
    /** 1 / T. */
    float inverseFadeInMs;
    /** Factor per surface index; an index outside the table gives +1. */
    const SurfaceFactor* surfaceFactors;
    std::int32_t surfaceFactorCount;
};

/** The factor of a surface index as a float: 10^exponent in double, negated for a minus sign;
    +1 for a negative index or one beyond the table. */
float reflectionSurfaceFactor (const ReflectionTapRoomConstants& room, int surfaceIndex) noexcept;

/** The tap builders' constants of the nine rooms with surfaces. */
namespace reflectionTapRooms
{
extern const ReflectionTapRoomConstants cathedral;
extern const ReflectionTapRoomConstants chamber;
extern const ReflectionTapRoomConstants church;
extern const ReflectionTapRoomConstants concertHallA;
extern const ReflectionTapRoomConstants concertHallB;
extern const ReflectionTapRoomConstants opera;
extern const ReflectionTapRoomConstants scoringStageA;
extern const ReflectionTapRoomConstants scoringStageB;
extern const ReflectionTapRoomConstants studio;
} // namespace reflectionTapRooms
} // namespace tmv
