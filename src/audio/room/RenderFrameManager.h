#pragma once

#include "stage/render/RenderFrame.h"
#include "stage/render/RoomRenderComponent.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace tmv
{
/** Applies the newest render frame to a room simulator every 250 ms: in place when its structure
    equals that of the frame in force, otherwise after the simulator has faded to silence (forced
    from the third waiting tick on), then fades it back in. Message thread; frames are created,
    replaced and deleted only here. */
class RenderFrameManager : public juce::Timer
{
public:
    /** Yields the newest finished frame, or null when none is waiting. */
    using FrameSource = std::function<std::unique_ptr<RenderFrame>()>;

    static constexpr int intervalMs = 250;

    /** Starts the 250 ms timer. */
    RenderFrameManager (FrameSource source, RenderListener& listener);
    /** Stops the timer; deletes the pending, then the current frame. */
    ~RenderFrameManager() override;

    void timerCallback() override;

    /** Applies the newest frame at once, rebuilding without waiting for silence, and unmutes the
        listener; the caller makes sure no block is processed meanwhile and ends the listener's
        fade-in (a reset). True when a frame is in force afterwards. Message thread. */
    bool applyNewestNow();

    const RenderFrame* getCurrentFrame() const noexcept { return current.get(); }
    const RenderFrame* getPendingFrame() const noexcept { return pending.get(); }
    int getWaitCount() const noexcept { return waitCount; }

private:
    FrameSource source;
    std::unique_ptr<RenderFrame> current;
    std::unique_ptr<RenderFrame> pending;
    RenderListener& listener;
    int waitCount = 0;

    JUCE_DECLARE_NON_COPYABLE (RenderFrameManager)
};
} // namespace tmv
