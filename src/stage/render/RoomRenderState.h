#pragma once

#include "stage/geometry/ImageSourceModel.h"
#include "stage/geometry/RoomModel.h"
#include "stage/microphones/MicrophoneArray.h"
#include "stage/rooms/TmvRoom.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace tmv
{
/** What the render pipeline last rendered for the whole ensemble: room, model, tree of image
    rooms, microphone array and the capsules' images.

    Threading: the pipeline writes it under the write lock of getLock() for a whole rendering;
    source managers read it under the read lock. Message thread. */
class RoomRenderState
{
public:
    RoomRenderState() = default;

    juce::ReadWriteLock& getLock() const noexcept { return lock; }

    /** Not owned: rooms are constant singletons. */
    const TmvRoom* getRoom() const noexcept { return room; }
    void setRoom (const TmvRoom* newRoom) noexcept { room = newRoom; }

    const MicrophoneArray* getMicrophoneArray() const noexcept { return microphoneArray.get(); }
    void setMicrophoneArray (std::unique_ptr<MicrophoneArray> array);

    void setRoomModel (std::unique_ptr<RoomModel> model);

    /** The root owns the arena of the whole tree, so replacing it frees every node at once. */
    const ImageTreeNode* getImageTreeRoot() const noexcept { return imageTreeRoot.get(); }
    void setImageTreeRoot (std::unique_ptr<ImageTreeNode> root);

    const MirroredCapsuleGrid* getMirroredCapsules() const noexcept { return mirroredCapsules.get(); }
    void setMirroredCapsules (std::unique_ptr<MirroredCapsuleGrid> grid);

    /** 1 (the root) plus the image rooms kept; the column count of every grid row. */
    int getImageNodeCount() const noexcept { return imageNodeCount; }
    void setImageNodeCount (int count) noexcept { imageNodeCount = count; }

    /** Highest reflection order rendered: 2 once a room was rendered. */
    int getMaxOrder() const noexcept { return maxOrder; }
    void setMaxOrder (int order) noexcept { maxOrder = order; }

    /** The "ER-Morphing" setting as of the last microphone rendering. */
    bool getErMorphing() const noexcept { return erMorphing; }
    void setErMorphing (bool shouldMorph) noexcept { erMorphing = shouldMorph; }

private:
    mutable juce::ReadWriteLock lock;
    const TmvRoom* room = nullptr;
    std::unique_ptr<MicrophoneArray> microphoneArray;
    std::unique_ptr<RoomModel> roomModel;
    std::unique_ptr<ImageTreeNode> imageTreeRoot;
    std::unique_ptr<MirroredCapsuleGrid> mirroredCapsules;
    int imageNodeCount = 0;
    int maxOrder = 0;
    bool erMorphing = false;

    JUCE_DECLARE_NON_COPYABLE (RoomRenderState)
};
} // namespace tmv
