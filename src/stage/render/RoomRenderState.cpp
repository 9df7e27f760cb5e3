#include "stage/render/RoomRenderState.h"

namespace tmv
{
namespace
{
/** Takes the next object into held; handing in the one already held changes nothing. */
template <typename T>
void replaceHeld (std::unique_ptr<T>& held, std::unique_ptr<T> next)
{
    if (next.get() != held.get())
        held = std::move (next);
}
} // namespace

void RoomRenderState::setMicrophoneArray (std::unique_ptr<MicrophoneArray> array)
{
    replaceHeld (microphoneArray, std::move (array));
}

void RoomRenderState::setRoomModel (std::unique_ptr<RoomModel> model)
{
    replaceHeld (roomModel, std::move (model));
}

void RoomRenderState::setImageTreeRoot (std::unique_ptr<ImageTreeNode> root)
{
    replaceHeld (imageTreeRoot, std::move (root));
}

void RoomRenderState::setMirroredCapsules (std::unique_ptr<MirroredCapsuleGrid> grid)
{
    replaceHeld (mirroredCapsules, std::move (grid));
}
} // namespace tmv
