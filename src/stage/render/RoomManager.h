#pragma once

#include "stage/rooms/TmvRoom.h"
#include "state/AsyncParameterListener.h"

#include <atomic>

namespace tmv
{
class ParameterSet;
class RoomRenderState;

/** A stage of the render pipeline (kept with it rather than with the rooms it reads).
    Follows "Room ID" ('RoID') of the global set and builds the room's model and its tree of image
    rooms into the render state. Registers the nine global parameters. Message thread. */
class RoomManager final : public AsyncParameterListener
{
public:
    /** Registers 'RoID', 'Seat', 'MMPa', 'MiSe', 'GOLv', 'DrWe', 'UiSz', 'UiZo', 'UiVP' in this
        order (the order of the global part of every state chunk) and starts listening. The
        descriptors must be defined already. Starts dirty with Concert Hall A. */
    explicit RoomManager (ParameterSet& globalParameters);
    ~RoomManager() override;

    /** Looks the room up by 'RoID'; a different room marks the manager dirty. */
    void handleParameterChanges() override;

    /** Builds model and tree of the current room into the state when dirty; the caller holds
        the state's write lock. */
    void renderIfDirty (RoomRenderState& state);

    bool isRoomDirty() const noexcept { return dirty.load(); }

    /** The room's model and its image tree to order 2, into the state. Pure. */
    static void buildRoomModel (RoomRenderState& state, const TmvRoom& room);

private:
    ParameterSet& parameters;
    const TmvRoom* currentRoom;
    RoomRenderState* renderTarget = nullptr;
    juce::CriticalSection renderTargetLock;
    std::atomic<bool> dirty { true };
    juce::CriticalSection roomLock;

    JUCE_DECLARE_NON_COPYABLE (RoomManager)
};
} // namespace tmv
