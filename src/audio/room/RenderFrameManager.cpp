/*
 * Moves frames from a pull source through a pending slot into the current one, the listener
 * applying each on the way. The timer path spreads a structural change over several ticks,
 * rebuilding once the listener reports silence. applyNewestNow makes the same transfer in one call
 * and also completes a change the timer left waiting.
 */
#include "audio/room/RenderFrameManager.h"

namespace tmv
{
RenderFrameManager::RenderFrameManager (FrameSource frameSource, RenderListener& frameListener)
    : source (std::move (frameSource)),
      listener (frameListener)
{
    startTimer (intervalMs);
}

RenderFrameManager::~RenderFrameManager()
{
    stopTimer();
    pending.reset();
    current.reset();
}

void RenderFrameManager::timerCallback()
{
    // A newer frame replaces a waiting one but leaves waitCount alone, so frequent frames cannot
    // postpone the forced silence.
    if (source != nullptr)
        if (auto newest = source())
            pending = std::move (newest);

    if (pending == nullptr)
        return;

    if (listener.frameNeedsRebuild (*pending, current.get()))
    {
        // A fade needs blocks to end; when none come, silence is forced at the third waiting tick.
        if (waitCount >= 2)
            listener.muteNow();

        // Also catches a muteNow that did not take effect: the rebuild then waits another tick.
        if (! listener.isMuted())
        {
            listener.setMuted (true);
            ++waitCount;
            return;
        }

        listener.rebuildFromFrame (*pending);
    }
    else
    {
        listener.updateFromFrame (*pending);
    }

    // The replaced frame is deleted here, after the listener has moved to the new one.
    current = std::move (pending);
    waitCount = 0;
    listener.setMuted (false);
}

bool RenderFrameManager::applyNewestNow()
{
    if (source != nullptr)
        if (auto newest = source())
            pending = std::move (newest);

    if (pending != nullptr)
    {
        if (listener.frameNeedsRebuild (*pending, current.get()))
        {
            // No block runs: the structure may change without the fade to silence first.
            listener.muteNow();
            listener.rebuildFromFrame (*pending);
        }
        else
        {
            listener.updateFromFrame (*pending);
        }

        current = std::move (pending);
        waitCount = 0;
    }

    // Without a frame the listener keeps its mute state.
    if (current == nullptr)
        return false;

    listener.setMuted (false);
    return true;
}
} // namespace tmv
