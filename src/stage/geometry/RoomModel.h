#pragma once

#include "stage/geometry/BlockArena.h"
#include "stage/geometry/Surface.h"

#include <memory>
#include <vector>

namespace tmv
{
/** All reflecting surfaces of one room, held in one arena block: rectangles first, then polygons.
    A surface's index is its position in that order. Built and read on the message thread. */
class RoomModel
{
public:
    RoomModel() = default;
    ~RoomModel();

    /** Replaces the contents by copies of the given surfaces, in an arena the model owns. */
    void build (const std::vector<Rectangle3d>& rectangles, const std::vector<Polygon>& polygons);

    /** Replaces the contents by a copy of other's surfaces; the copy borrows the given arena, or
        owns a new one when it is null. */
    void copyFrom (const RoomModel& other, BlockArena* sharedArena = nullptr);

    /** Empties the model and releases an owned arena. */
    void clear() noexcept;

    int surfaceCount() const noexcept { return numSurfaces; }
    int rectangleCount() const noexcept { return numRectangles; }
    int polygonCount() const noexcept { return numPolygons; }
    Surface& surface (int index) noexcept { return *surfaces[index]; }
    const Surface& surface (int index) const noexcept { return *surfaces[index]; }
    const Rectangle3d& rectangle (int index) const noexcept { return rectangles[index]; }
    const Polygon& polygon (int index) const noexcept { return polygons[index]; }

    /** Whether the model has an arena and whether it owns it. */
    bool hasArena() const noexcept { return arena != nullptr; }
    bool ownsArena() const noexcept { return ownedArena != nullptr; }

    /** Bytes the model's storage takes: each rectangle and each polygon with its pointer. */
    static std::size_t storageBytes (int rectangleCount, int polygonCount) noexcept;

private:
    /** Carves the three arrays for the current counts from the arena (creating an owned one when
        there is none). On a refused block the model is left empty. */
    bool allocateStorage();

    std::unique_ptr<BlockArena> ownedArena;
    BlockArena* arena = nullptr;
    Surface** surfaces = nullptr;
    int numSurfaces = 0;
    Rectangle3d* rectangles = nullptr;
    int numRectangles = 0;
    Polygon* polygons = nullptr;
    int numPolygons = 0;

    RoomModel (const RoomModel&) = delete;
    RoomModel& operator= (const RoomModel&) = delete;
};
} // namespace tmv
