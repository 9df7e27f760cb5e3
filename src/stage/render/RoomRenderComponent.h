#pragma once

namespace tmv
{
class RenderFrame;

/** A part of the room simulator that takes render frames; both operations run on the message
    thread. */
class RoomRenderComponent
{
public:
    virtual ~RoomRenderComponent() = default;

    /** A frame of another structure; called only while the room simulator is silent. The base
        applies it as an update. */
    virtual void rebuildFromFrame (const RenderFrame& frame) { updateFromFrame (frame); }
    /** A frame of the same structure; called while audio runs, so it only publishes targets. */
    virtual void updateFromFrame (const RenderFrame&) {}
};

/** How a frame manager applies frames to a room simulator; message thread. */
class RenderListener
{
public:
    virtual ~RenderListener() = default;

    /** Whether the new frame differs in structure from the current one (always with no current). */
    virtual bool frameNeedsRebuild (const RenderFrame& newFrame, const RenderFrame* currentFrame) = 0;
    /** Starts fading to silence (true) or back in (false). */
    virtual void setMuted (bool muted) = 0;
    /** Forces silence at once when the audio side is not inside a block; otherwise nothing. */
    virtual void muteNow() = 0;
    virtual bool isMuted() = 0;
    /** Applies a frame of another structure; only while muted. */
    virtual void rebuildFromFrame (const RenderFrame& frame) = 0;
    /** Applies a frame of the same structure while audio runs. */
    virtual void updateFromFrame (const RenderFrame& frame) = 0;
};
} // namespace tmv
