/*
 * Stores copies of a room's rectangles and polygons in arena memory, with a table of base-class
 * pointers that gives both kinds one index range. build and copyFrom follow the same path: clear,
 * set the two counts, let allocateStorage carve the arrays from those counts, then construct each
 * surface in place.
 */
#include "stage/geometry/RoomModel.h"

#include <new>

namespace tmv
{
RoomModel::~RoomModel()
{
    clear();
}

void RoomModel::clear() noexcept
{
    // Surfaces hold no resources, so the arena's memory is released without destroying them.
    ownedArena.reset();
    // A borrowed arena is only forgotten here: its blocks stay taken until its owner releases
    // them.
    arena = nullptr;
    surfaces = nullptr;
    rectangles = nullptr;
    polygons = nullptr;
    numSurfaces = numRectangles = numPolygons = 0;
}

std::size_t RoomModel::storageBytes (int rectangleCount, int polygonCount) noexcept
{
    // The three terms match the three allocate calls in allocateStorage one for one; change them
    // together.
    return BlockArena::footprint (sizeof (Rectangle3d) * (std::size_t) rectangleCount)
           + BlockArena::footprint (sizeof (Polygon) * (std::size_t) polygonCount)
           + BlockArena::footprint (sizeof (Surface*) * (std::size_t) (rectangleCount + polygonCount));
}

bool RoomModel::allocateStorage()
{
    if (arena == nullptr)
    {
        ownedArena = std::make_unique<BlockArena> (storageBytes (numRectangles, numPolygons));
        arena = ownedArena.get();
    }

    auto* rectangleMemory = arena->allocate (sizeof (Rectangle3d) * (std::size_t) numRectangles);
    auto* polygonMemory = arena->allocate (sizeof (Polygon) * (std::size_t) numPolygons);
    auto* pointerMemory = arena->allocate (sizeof (Surface*) * (std::size_t) (numRectangles + numPolygons));
    if (rectangleMemory == nullptr || polygonMemory == nullptr || pointerMemory == nullptr)
    {
        // Zeroed counts keep the accessors consistent with the null arrays; the arena pointer
        // stays set.
        numSurfaces = numRectangles = numPolygons = 0;
        rectangles = nullptr;
        polygons = nullptr;
        surfaces = nullptr;
        return false;
    }

    rectangles = static_cast<Rectangle3d*> (rectangleMemory);
    polygons = static_cast<Polygon*> (polygonMemory);
    surfaces = static_cast<Surface**> (pointerMemory);
    numSurfaces = numRectangles + numPolygons;
    return true;
}

void RoomModel::build (const std::vector<Rectangle3d>& rectangleList, const std::vector<Polygon>& polygonList)
{
    clear();
    numRectangles = (int) rectangleList.size();
    numPolygons = (int) polygonList.size();
    if (! allocateStorage())
        return;

    int index = 0;
    // The memory is raw, so placement new is needed to give each object its virtual table. Two
    // rectangles and one polygon get indices 0, 1 and 2.
    for (int i = 0; i < numRectangles; ++i)
        surfaces[index++] = new (rectangles + i) Rectangle3d (rectangleList[(std::size_t) i]);
    for (int i = 0; i < numPolygons; ++i)
        surfaces[index++] = new (polygons + i) Polygon (polygonList[(std::size_t) i]);
}

void RoomModel::copyFrom (const RoomModel& other, BlockArena* sharedArena)
{
    if (&other == this)
        return;

    clear();
    // This must follow clear, which nulls arena. With a null sharedArena, allocateStorage creates
    // an owned one.
    arena = sharedArena;
    numRectangles = other.numRectangles;
    numPolygons = other.numPolygons;
    if (! allocateStorage())
        return;

    int index = 0;
    // The pointer table is rebuilt, since other's pointers lead into other's arena.
    for (int i = 0; i < numRectangles; ++i)
        surfaces[index++] = new (rectangles + i) Rectangle3d (other.rectangles[i]);
    for (int i = 0; i < numPolygons; ++i)
        surfaces[index++] = new (polygons + i) Polygon (other.polygons[i]);
}
} // namespace tmv
