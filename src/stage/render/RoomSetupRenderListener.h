#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>

namespace tmv
{
class RoomRenderPipeline;
class RoomRenderState;

/** The base through which the render pipeline wakes a source manager: a 250 ms message-thread
    timer that calls handleRoomSetupChange once per raised request, never while busy.

    Threading: requestRender may be called on any thread (atomic exchange); the pipeline sets the
    render state and itself on registration and clears both when it goes away first. */
class RoomSetupRenderListener : public juce::Timer
{
public:
    static constexpr int intervalMs = 250;

    /** Starts the 250 ms timer; construct on the message thread. */
    RoomSetupRenderListener();
    /** Stops the timer and leaves the pipeline it is still registered with. */
    ~RoomSetupRenderListener() override;

    void timerCallback() override { renderTick(); }

    /** One tick: nothing while busy; else consumes a raised request and renders. Message thread. */
    void renderTick();

    /** The derived class renders here; message thread. */
    virtual void handleRoomSetupChange() = 0;

    void requestRender() noexcept { newRender.exchange (1); }
    void setBusy (bool isBusy) noexcept { busy.exchange (isBusy ? 1 : 0); }
    bool isRenderRequested() const noexcept { return newRender.load() != 0; }
    bool isBusy() const noexcept { return busy.load() != 0; }

    /** The pipeline's state, null before registration and after the pipeline is gone. */
    RoomRenderState* getRenderState() const noexcept { return renderState.load(); }
    RoomRenderPipeline* getPipeline() const noexcept { return pipeline.load(); }

private:
    friend class RoomRenderPipeline;

    /** Called by the pipeline under its listener lock. */
    void attach (RoomRenderPipeline* owner, RoomRenderState* state) noexcept;

    std::atomic<std::int32_t> newRender { 0 };
    std::atomic<std::int32_t> busy { 0 };
    std::atomic<RoomRenderState*> renderState { nullptr };
    std::atomic<RoomRenderPipeline*> pipeline { nullptr };
    static_assert (std::atomic<std::int32_t>::is_always_lock_free);
    static_assert (std::atomic<RoomRenderState*>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (RoomSetupRenderListener)
};
} // namespace tmv
