/*
 * Holds the constants by which the rooms' reflection taps differ and looks up the factor of a
 * single surface. roomConstants joins a table of sign and exponent pairs with its length and the
 * reciprocal of the fade-in time; reflectionSurfaceFactor reads the table through that pointer and
 * count. An entry's position is its surface index, so inserting or reordering entries gives later
 * surfaces another factor.
 */
#include "stage/rooms/ReflectionTapRooms.h"

#include <cmath>

namespace tmv
{
namespace
{
// Surface factors by surface index: sign, then the exponent e of 10^e.
// clang-format off
constexpr SurfaceFactor cathedralFactors[] = { { -1, 0.0 }, { 1, 0.0 }, { 1, 0.0 }, { 1, 0.0 }, { -1, 0.0 }, { 1, 0.0 } };
// Exponents are powers of ten, not decibels: -0.1 gives 0.794 and -0.2 gives 0.631.
constexpr SurfaceFactor chamberFactors[] = { { -1, 0.0 }, { 1, -0.1 }, { 1, 0.0 }, { 1, -0.1 }, { -1, 0.0 }, { 1, -0.2 } };
// Nine entries to a row, so the second row starts at index 9; the 0.1 at index 16 amplifies, to
// 1.259.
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
// Index 5 has the largest magnitude of all the tables: -(10^0.15) = -1.413.
constexpr SurfaceFactor scoringStageBFactors[] = { { -1, -0.2 }, { 1, -0.25 }, { 1, 0.0 }, { -1, -0.2 },
                                                   { 1, -0.25 }, { -1, 0.15 }, { 1, -0.3 } };
constexpr SurfaceFactor studioFactors[] = { { -1, 0.0 }, { 1, -0.15 }, { 1, 0.0 }, { 1, -0.15 },
                                            { -1, -0.15 }, { -1, 0.0 }, { 1, -0.25 } };
// clang-format on

template <int N>
constexpr ReflectionTapRoomConstants roomConstants (float offsetMs, double maxDelayMs, float secondOrderFactor,
                                                    float fadeInMs, const SurfaceFactor (&factors)[N]) noexcept
{
    // N is deduced from the array, so the stored count cannot disagree with the table.
    static_assert (N <= ReflectionTapRoomConstants::maxSurfaceFactors);
    // The values follow the order of the struct's members. fadeInMs must not be zero; 20 ms gives
    // an inverse of 0.05. The pointer stays valid because the tables have static storage.
    return { offsetMs, maxDelayMs, secondOrderFactor, fadeInMs, 1.0f / fadeInMs, factors, N };
}
} // namespace

namespace reflectionTapRooms
{
// The second-order factor is negative in all nine rooms, so it inverts as well as scales: -2
// doubles the reflection here, while -1 in scoring stage A only inverts it.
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
    // A power of ten is never negative, so the sign is applied separately: cathedral's index 0, {
    // -1, 0.0 }, gives -1.
    return (float) (f.sign < 0 ? -magnitude : magnitude);
}
} // namespace tmv
