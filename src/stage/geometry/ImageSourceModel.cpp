/*
 * Finds the reflections a capsule receives from a speaker by mirroring the room instead of tracing
 * bounces. buildImageTree grows a tree of mirrored rooms, fillMirroredCapsuleGrid walks it to
 * place an image of every capsule in each kept room, and appendVisibleReflections tests those
 * images against the same tree and turns the visible ones into distances and angles. The tree must
 * therefore outlive the grid's use, and the node count passed to the grid must come from that
 * tree.
 */
#include "stage/geometry/ImageSourceModel.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tmv
{
namespace
{
float dot (Vector3 a, Vector3 b) noexcept
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/** Two reflection points closer than this along the ray (m) are one grazing hit, not two. */
constexpr double minimumReflectionSpacing = 0.01;
} // namespace

std::unique_ptr<ImageTreeNode> ImageTreeNode::createRoot (const RoomModel& model)
{
    auto* arena = new (std::nothrow) BlockArena (arenaBlockBytes);
    if (arena == nullptr)
        return {};

    std::unique_ptr<ImageTreeNode> root (new (std::nothrow) ImageTreeNode());
    if (root == nullptr)
    {
        // The root does not own the arena yet, so it has to be freed by hand here.
        delete arena;
        return {};
    }

    root->arena = arena;
    root->ownsArena = true;
    root->image.model.copyFrom (model, arena);
    root->childCount = root->image.model.surfaceCount();
    // Without slots the root is treated as a leaf, so expand and the iterator find no children and
    // only the direct sound remains.
    if (! root->allocateChildSlots())
        root->childCount = 0;
    return root;
}

ImageTreeNode* ImageTreeNode::createChild (ImageTreeNode& parent, int surfaceIndex)
{
    // The new surface index is stored at path[parent.image.pathLength], so the parent's path must
    // still be shorter than maxOrder.
    if (surfaceIndex < 0 || surfaceIndex >= parent.image.model.surfaceCount()
        || parent.image.pathLength >= MirroredCapsule::maxOrder)
        return nullptr;

    auto* memory = parent.arena->allocate (sizeof (ImageTreeNode));
    if (memory == nullptr)
        return nullptr;

    // The node is built in place and must never be deleted. On the failure returns below, its
    // memory simply stays in the arena until the root goes.
    auto* node = new (memory) ImageTreeNode();
    node->arena = parent.arena;
    node->ownsArena = false;
    node->parent = &parent;
    node->childCount = parent.childCount;

    auto& image = node->image;
    image.model.copyFrom (parent.image.model, parent.arena);
    // A surface index has to mean the same wall in every node, so a copy with a different surface
    // count is unusable.
    if (image.model.surfaceCount() != parent.image.model.surfaceCount())
        return nullptr;

    Matrix4 mirror;
    // The mirror plane is the wall as it lies in the parent's image, so it is applied after the
    // parent's transform. In a room from x = -5 to 5, mirroring about x = 5 sends 3 to 7 and the
    // other wall to 15; mirroring about that wall then sends 7 to 23.
    parent.image.model.surface (surfaceIndex).mirrorTransform (mirror);
    for (int i = 0; i < image.model.surfaceCount(); ++i)
        image.model.surface (i).transform (mirror);
    Matrix4::multiply (mirror, parent.image.transform, image.transform);

    image.pathLength = parent.image.pathLength + 1;
    for (int i = 0; i < parent.image.pathLength; ++i)
        image.path[i] = parent.image.path[i];
    image.path[parent.image.pathLength] = surfaceIndex;

    if (! node->allocateChildSlots())
        return nullptr;
    return node;
}

ImageTreeNode::~ImageTreeNode()
{
    // Only the root is ever destroyed; the other nodes borrow its arena and own nothing else.
    if (ownsArena)
    {
        // The model's surfaces were copied with this arena, and the member itself is destroyed
        // only after this body, so it is emptied while the memory still exists.
        image.model.clear();
        delete arena;
        arena = nullptr;
    }
}

bool ImageTreeNode::allocateChildSlots()
{
    if (childCount <= 0)
    {
        children = nullptr;
        return true;
    }

    auto* memory = arena->allocate (sizeof (ImageTreeNode*) * (std::size_t) childCount);
    if (memory == nullptr)
        return false;

    children = static_cast<ImageTreeNode**> (memory);
    // Arena memory arrives uninitialised, and the readers take a null slot to mean that there is
    // no child.
    std::fill (children, children + childCount, nullptr);
    return true;
}

const ImageTreeNode* ImageTreeNode::getChild (int index) const noexcept
{
    if (index < 0 || index >= childCount || children == nullptr)
        return nullptr;
    return children[index];
}

void ImageTreeNode::expand (int depth, int& counter)
{
    if (children == nullptr)
        return;

    if (depth <= 0)
    {
        // Expanding again with a smaller depth cuts the old subtree off here; its memory remains
        // in the arena.
        std::fill (children, children + childCount, nullptr);
        return;
    }

    for (int i = 0; i < childCount; ++i)
    {
        auto* child = createChild (*this, i);
        // isValid climbs through the parent pointer set by createChild, so it can run before the
        // child is linked. A rejected child has its whole subtree skipped, and its memory is not
        // reclaimed.
        if (child != nullptr && child->isValid())
        {
            // The slot number equals the surface index, which lets isReflectionPathValid follow a
            // path of surfaces down the tree.
            children[i] = child;
            ++counter;
            child->expand (depth - 1, counter);
        }
        else
        {
            children[i] = nullptr;
        }
    }
}

bool ImageTreeNode::isValid() const noexcept
{
    const int length = image.pathLength;
    if (length < 2)
        return true;

    // The wall of step n lies in the ancestor whose path length is n. For length 3 and n = 1, the
    // climb starts at the parent of length 2 and goes up once. The last wall, n = length - 1, is
    // not tested.
    for (int n = length - 2; n >= 0; --n)
    {
        const ImageTreeNode* ancestor = parent;
        for (int depth = length - 1; depth > n && ancestor != nullptr; --depth)
            ancestor = ancestor->parent;
        if (ancestor == nullptr)
            return false;

        const auto& wall = ancestor->image.model.surface (image.path[n]);
        const int surfaces = image.model.surfaceCount();
        if (surfaces == 0)
            return false;

        bool allInFront = true;
        for (int i = 0; i < surfaces && allInFront; ++i)
            allInFront = image.model.surface (i).isInFrontOf (wall);
        // One surface that is not in front of the wall is enough to pass this step.
        if (allInFront)
            return false;
    }
    return true;
}

ImageTreeIterator::ImageTreeIterator (const ImageTreeNode& treeRoot, int maximumDepth) noexcept
    : root (&treeRoot), current (&treeRoot), maxDepth (maximumDepth), childCount (treeRoot.getChildCount())
{
}

bool ImageTreeIterator::next() noexcept
{
    if (current == nullptr)
        return false;

    if (current->getImage().pathLength < maxDepth)
    {
        for (int i = 0; i < childCount; ++i)
        {
            if (auto* child = current->getChild (i))
            {
                current = child;
                return true;
            }
        }
    }

    // With no child to descend to, the walk climbs until some level has a later sibling. It stops
    // at the root, which has no siblings.
    for (auto* node = current; node != root && node != nullptr; node = node->getParent())
    {
        const auto* parent = node->getParent();
        // The last path entry is the node's own slot in its parent, so no search for it is needed.
        const int index = node->getImage().path[node->getImage().pathLength - 1];
        for (int i = index + 1; i < childCount; ++i)
        {
            if (auto* sibling = parent->getChild (i))
            {
                current = sibling;
                return true;
            }
        }
    }

    current = nullptr;
    return false;
}

void MirroredCapsuleGrid::resize (int numRows, int numColumns)
{
    rows.resize ((std::size_t) std::max (0, numRows));
    for (auto& row : rows)
        row.resize ((std::size_t) std::max (0, numColumns));
}

MirroredCapsule mirrorCapsule (const MirroredCapsule& capsule, const ImageRoom& image) noexcept
{
    MirroredCapsule result;
    // The transform starts from the real room, so the capsule passed in must be the real one and
    // not an image.
    result.position = image.transform.applyToPoint (capsule.position);
    result.direction = image.transform.applyToDirection (capsule.direction);
    result.order = image.pathLength;
    for (int i = 0; i < image.pathLength && i < MirroredCapsule::maxOrder; ++i)
        result.surfaces[i] = image.path[i];
    return result;
}

void sortMirroredCapsules (MirroredCapsuleGrid& grid)
{
    // Stable, so images of equal order keep the walk's order.
    for (int r = 0; r < grid.getNumRows(); ++r)
    {
        auto& row = grid.getRow (r);
        std::stable_sort (row.begin(), row.end(),
                          [] (const MirroredCapsule& a, const MirroredCapsule& b) { return a.order < b.order; });
    }
}

std::unique_ptr<ImageTreeNode> buildImageTree (const RoomModel& model, int depth, int& nodeCount)
{
    auto root = ImageTreeNode::createRoot (model);
    nodeCount = 0;
    if (root == nullptr)
        return root;

    nodeCount = 1;
    root->expand (depth, nodeCount);
    return root;
}

void fillMirroredCapsuleGrid (const ImageTreeNode& root, int nodeCount, int maxDepth,
                              const juce::Array<MirroredCapsule>& stageCapsules, MirroredCapsuleGrid& grid)
{
    const int numRows = stageCapsules.size();
    grid.resize (numRows, nodeCount);
    if (nodeCount <= 0)
        return;

    for (int r = 0; r < numRows; ++r)
    {
        // Only position and direction are copied, so the remaining fields keep their defaults
        // whatever the stage capsule holds.
        MirroredCapsule capsule;
        capsule.position = stageCapsules.getReference (r).position;
        capsule.direction = stageCapsules.getReference (r).direction;
        grid.getRow (r)[0] = capsule;
    }

    // maxDepth must reach as deep as the tree was built; otherwise the walk ends early and the
    // last columns keep what resize left there. Every row receives the same nodes in the same
    // order, so after the stable sort a column still stands for one image room in all rows.
    ImageTreeIterator walk (root, maxDepth);
    for (int column = 1; column < nodeCount && walk.next(); ++column)
        for (int r = 0; r < numRows; ++r)
            grid.getRow (r)[(std::size_t) column] = mirrorCapsule (grid.getRow (r)[0], walk.getCurrent()->getImage());

    sortMirroredCapsules (grid);
}

bool isReflectionPathValid (const ImageTreeNode& root, Vector3 speakerPosition, const MirroredCapsule& image) noexcept
{
    if (image.order <= 0)
        return true;
    if (image.order > MirroredCapsule::maxOrder)
        return false;

    const auto v = Vector3::subtract (image.position, speakerPosition);
    const float distance = std::sqrt (dot (v, v));
    // The negated comparison also rejects NaN, and a zero distance would break the division below.
    if (! (distance > 0.0f) || ! std::isfinite (distance))
        return false;

    const Ray ray { speakerPosition, Vector3::scaled (v, 1.0f / distance) };
    double previous = 0.0;
    const ImageTreeNode* node = &root;
    // The reflected path is unfolded into one straight ray: it leaves the real room through
    // surfaces[0], then crosses surfaces[1] as it lies in the first image room, and so on. A
    // culled room on the way leaves node null and fails the next step.
    for (int j = 0; j < image.order; ++j)
    {
        const int surfaceIndex = image.surfaces[j];
        if (node == nullptr || surfaceIndex < 0 || surfaceIndex >= node->getImage().model.surfaceCount())
            return false;

        float t = 0.0f;
        if (! node->getImage().model.surface (surfaceIndex).intersectRay (ray, t))
            return false;
        // Since the ray has unit length, t compares directly with distance. Hits at 2.000 and
        // 2.005 m fail the spacing rule, and the first hit must itself lie at least 0.01 m from
        // the speaker.
        if (t > distance || (double) t < previous + minimumReflectionSpacing)
            return false;

        previous = t;
        node = node->getChild (surfaceIndex);
    }
    return true;
}

void appendVisibleReflections (const ImageTreeNode& root, const std::vector<MirroredCapsule>& row,
                               Vector3 speakerPosition, Vector3 speakerDirection, int maxOrder,
                               juce::Array<ImageSourceReflection>& out)
{
    for (const auto& image : row)
    {
        // Stopping here relies on the row being sorted by order.
        if (image.order > maxOrder)
            break;
        if (! isReflectionPathValid (root, speakerPosition, image))
            continue;

        // A zero distance gets this far only for the direct sound, because higher orders were
        // rejected by the path test.
        const auto v = Vector3::subtract (image.position, speakerPosition);
        const float distance = std::sqrt (dot (v, v));
        // A speaker on the image has no direction to it: take the speaker's own axis.
        const auto u = distance > 0.0f ? Vector3::scaled (v, 1.0f / distance) : speakerDirection;

        ImageSourceReflection reflection;
        reflection.distance = std::max (distance, ImageSourceReflection::minimumDistance);
        reflection.cosSrc = dot (u, speakerDirection);
        // u runs from the speaker to the image, so the sign is turned to measure the angle from
        // the capsule's side: u = (0, 1, 0) and a capsule facing (0, -1, 0) give 1.
        reflection.cosMic = -dot (u, image.direction);
        reflection.order = image.order;
        for (int i = 0; i < image.order && i < MirroredCapsule::maxOrder; ++i)
            reflection.surfaces[i] = image.surfaces[i];
        out.add (reflection);
    }
}
} // namespace tmv
