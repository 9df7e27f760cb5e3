#include "stage/render/RoomRenderState.h"

namespace tmv
{
void RoomRenderState::setMicrophoneArray (std::unique_ptr<MicrophoneArray> array)
{
    if (array.get() != microphoneArray.get())
        microphoneArray = std::move (array);
}

void RoomRenderState::setRoomModel (std::unique_ptr<RoomModel> model)
{
    if (model.get() != roomModel.get())
        roomModel = std::move (model);
}

void RoomRenderState::setImageTreeRoot (std::unique_ptr<ImageTreeNode> root)
{
    if (root.get() != imageTreeRoot.get())
        imageTreeRoot = std::move (root);
}

void RoomRenderState::setMirroredCapsules (std::unique_ptr<MirroredCapsuleGrid> grid)
{
    if (grid.get() != mirroredCapsules.get())
        mirroredCapsules = std::move (grid);
}
} // namespace tmv
