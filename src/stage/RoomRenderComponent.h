#pragma once

namespace tmv
{
class RenderFrame;

/** A part of the room simulator that takes render frames. */
class RoomRenderComponent
{
public:
    virtual ~RoomRenderComponent() = default;

    /** A frame of another structure; called only while the room simulator is silent. */
    virtual void rebuildFromFrame (const RenderFrame& frame) = 0;
    /** A frame of the same structure; called while audio runs. */
    virtual void updateFromFrame (const RenderFrame& frame) = 0;
};

/** How a frame manager applies frames to a room simulator. */
class RenderListener
{
public:
    virtual ~RenderListener() = default;

    /** The frame becomes the simulator's current one; message thread. */
    virtual void applyRenderFrame (const RenderFrame& frame) = 0;
};
} // namespace tmv
