/*
 * Turns any number of requests raised between two timer ticks into a single rendering, using two
 * atomic flags.
 */
#include "stage/render/RoomSetupRenderListener.h"

#include "stage/render/RoomRenderPipeline.h"

namespace tmv
{
RoomSetupRenderListener::RoomSetupRenderListener()
{
    startTimer (intervalMs);
}

RoomSetupRenderListener::~RoomSetupRenderListener()
{
    stopTimer();
    if (auto* owner = pipeline.load())
        owner->removeSoundSourceManager (this);
}

void RoomSetupRenderListener::renderTick()
{
    // Leaves the request raised, so a tick after the busy phase picks it up.
    if (busy.load() != 0)
        return;

    std::int32_t expected = 1;
    // Cleared before rendering, so a request raised meanwhile survives for the next tick.
    if (newRender.compare_exchange_strong (expected, 0))
        handleRoomSetupChange();
}

void RoomSetupRenderListener::attach (RoomRenderPipeline* owner, RoomRenderState* state) noexcept
{
    renderState.store (state);
    pipeline.store (owner);
}
} // namespace tmv
