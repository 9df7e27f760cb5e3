#pragma once

#include "stage/geometry/ReflectionTap.h"
#include "stage/rooms/ReflectionTapRooms.h"

namespace tmv
{
class SourceCapsulePath;
class TmvRoom;

/** Appends to the list the taps of one path's reflections of order 1 and 2: gain from
    directivity, distance, capsule pickup, order, surface factors and the level (linear) with a
    +0.5 dB trim; delay at 343 m/s less the room's offset. Drops taps later than the room's
    maximum delay or at or below -70 dB, stops at the first entry above order 2, and fades the
    taps earlier than T in along the cube of delay / T. Pure; message thread. */
void buildReflectionTaps (ReflectionTapList& taps, const SourceCapsulePath& path, float level,
                          const ReflectionTapRoomConstants& room);

/** The early-reflection taps of one speaker-to-capsule path in a room, one list per reflection
    path processor: exactly one for a room with a tail (the taps above with the room's constants
    and reflection level), none for Free Field. Replaces what the lists held. Message thread. */
void buildReflectionTaps (ReflectionTapLists& out, const TmvRoom& room, const SourceCapsulePath& path);
} // namespace tmv
