#pragma once

#include "stage/geometry/BlockArena.h"
#include "stage/geometry/ImageSourceReflection.h"
#include "stage/geometry/MirroredCapsule.h"
#include "stage/geometry/RoomModel.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tmv
{
/** One image room: the room's surfaces as they lie in it (same order as the real room), the
    transform from the real room into it and the surfaces mirrored about on the way. */
struct ImageRoom
{
    RoomModel model;
    Matrix4 transform;
    std::int32_t pathLength = 0;
    std::int32_t path[MirroredCapsule::maxOrder] = {};
};

/** A node of the tree of image rooms. Every node and child array lives in the root's arena
    (blocks of arenaBlockBytes) and is never freed singly; deleting the root frees the whole tree.
    Built under the pipeline's write lock, read under its read lock; message thread. */
class ImageTreeNode
{
public:
    static constexpr std::size_t arenaBlockBytes = 1000000;

    /** The real room with the identity transform and one empty child slot per surface; null when
        the heap refuses the arena. */
    static std::unique_ptr<ImageTreeNode> createRoot (const RoomModel& model);

    /** The parent's image mirrored about its surface i, in the parent's arena; null when the
        arena refuses the memory. Its child slots are allocated but not filled. */
    static ImageTreeNode* createChild (ImageTreeNode& parent, int surfaceIndex);

    ~ImageTreeNode();

    /** Builds the subtree to the given depth; counter grows by one per kept node. */
    void expand (int depth, int& counter);

    /** False when the node lies wholly in front of one of the earlier walls of its path. */
    bool isValid() const noexcept;

    const ImageRoom& getImage() const noexcept { return image; }
    const ImageTreeNode* getParent() const noexcept { return parent; }
    int getChildCount() const noexcept { return childCount; }
    /** Child i, or null when culled, not built or out of range. */
    const ImageTreeNode* getChild (int index) const noexcept;

private:
    ImageTreeNode() noexcept = default;
    bool allocateChildSlots();

    BlockArena* arena = nullptr;
    bool ownsArena = false;
    ImageRoom image;
    ImageTreeNode* parent = nullptr;
    int childCount = 0;
    ImageTreeNode** children = nullptr;

    ImageTreeNode (const ImageTreeNode&) = delete;
    ImageTreeNode& operator= (const ImageTreeNode&) = delete;
};

/** Pre-order walk over the kept nodes below the root, children in surface order, down to a
    maximum depth; the root itself is never visited. */
class ImageTreeIterator
{
public:
    ImageTreeIterator (const ImageTreeNode& root, int maxDepth) noexcept;

    /** Moves to the next kept node; false when the walk is over. */
    bool next() noexcept;
    const ImageTreeNode* getCurrent() const noexcept { return current; }

private:
    const ImageTreeNode* root;
    const ImageTreeNode* current;
    int maxDepth;
    int childCount;
};

/** One row per capsule, one mirrored image per kept node (the root first) in every row. */
class MirroredCapsuleGrid
{
public:
    /** Appends or drops rows at the end, then grows rows with default elements or cuts them. */
    void resize (int rows, int columns);

    int getNumRows() const noexcept { return (int) rows.size(); }
    /** The first row's length; 0 without rows. */
    int getNumColumns() const noexcept { return rows.empty() ? 0 : (int) rows.front().size(); }
    std::vector<MirroredCapsule>& getRow (int index) noexcept { return rows[(std::size_t) index]; }
    const std::vector<MirroredCapsule>& getRow (int index) const noexcept { return rows[(std::size_t) index]; }

private:
    std::vector<std::vector<MirroredCapsule>> rows;
};

/** The capsule image seen through an image room: position moved with translation, direction
    without (not renormalised). */
MirroredCapsule mirrorCapsule (const MirroredCapsule& capsule, const ImageRoom& image) noexcept;

/** Sorts every row ascending by order; column 0 (the only order 0) stays first. */
void sortMirroredCapsules (MirroredCapsuleGrid& grid);

/** Builds the tree of image rooms of a model to the given depth; nodeCount := 1 + kept nodes.
    Null (and nodeCount 0) when the heap refuses the arena. */
std::unique_ptr<ImageTreeNode> buildImageTree (const RoomModel& model, int depth, int& nodeCount);

/** Fills the grid: one row per stage capsule (order 0), nodeCount columns, the images in the
    walk's order, then sorted by order. */
void fillMirroredCapsuleGrid (const ImageTreeNode& root, int nodeCount, int maxDepth,
                              const juce::Array<MirroredCapsule>& stageCapsules, MirroredCapsuleGrid& grid);

/** Whether the straight line from the speaker (stage position, m) to the image meets the image's
    surfaces in turn: each on the wall, before the image and at least 0.01 m beyond the previous. */
bool isReflectionPathValid (const ImageTreeNode& root, Vector3 speakerPosition, const MirroredCapsule& image) noexcept;

/** Appends the visible images of one capsule row, from column 0 up to the first image above
    maxOrder, as heard from the speaker (stage position and unit direction). */
void appendVisibleReflections (const ImageTreeNode& root, const std::vector<MirroredCapsule>& row,
                               Vector3 speakerPosition, Vector3 speakerDirection, int maxOrder,
                               juce::Array<ImageSourceReflection>& out);
} // namespace tmv
