#pragma once

#include "stage/render/RoomSimulatorSetup.h"

namespace tmv
{
class ParameterSet;

/** One of the three switches of an instance's "RoomSimulator Setup" ('RoSS'). */
enum class RoomSimulatorSwitch
{
    direct,
    positioning,
    reflections
};

/** Re-reads 'RoSS' (an empty value has all three on), sets the one switch and writes the set-up
    back as a user edit, so a switch another panel or editor changed since stays as it is.
    Returns what was written. Message thread. */
RoomSimulatorSetup writeRoomSimulatorSwitch (ParameterSet& set, RoomSimulatorSwitch which, bool on);

/** The set-up as stored now. */
RoomSimulatorSetup readRoomSimulatorSetup (const ParameterSet& set);
} // namespace tmv
