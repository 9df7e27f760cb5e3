/*
 * Reads one stored set-up value and changes a single switch in it; the write loads a local copy
 * through the read function and keeps no state between calls.
 */
#include "ui/instance/RoomSimulatorSwitches.h"

#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "ui/base/ParameterWrite.h"

namespace tmv
{
RoomSimulatorSetup readRoomSimulatorSetup (const ParameterSet& set)
{
    RoomSimulatorSetup setup;
    setup.readFromParameters (set);
    return setup;
}

RoomSimulatorSetup writeRoomSimulatorSwitch (ParameterSet& set, RoomSimulatorSwitch which, bool on)
{
    auto setup = readRoomSimulatorSetup (set);

    // A value outside the enumeration changes no switch, yet the set-up is still written.
    switch (which)
    {
        // clang-format off
        case RoomSimulatorSwitch::direct:      setup.setDirectOn (on); break;
        case RoomSimulatorSwitch::positioning: setup.setPositioningOn (on); break;
        case RoomSimulatorSwitch::reflections: setup.setReflectionsOn (on); break;
        // clang-format on
    }

    writeParameter (set, Parameters::roomSimulatorSetup.id, setup.toVar());
    return setup;
}
} // namespace tmv
