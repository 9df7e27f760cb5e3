/*
 * Tests how a room's surfaces are stored: BlockArena hands out memory from blocks, and RoomModel
 * places its rectangles and polygons in such an arena. A model filled by build owns its arena,
 * while copyFrom either creates one for the copy or borrows the arena passed in. The copy test
 * then mirrors one model and checks that the others keep their vertices.
 */
#include "stage/geometry/RoomModel.h"

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
// Two walls at y = 4 and y = -4 whose normals face each other, so a point between them is in front
// of both.
std::vector<Rectangle3d> twoWalls()
{
    return { Rectangle3d ({ -2, 4, 0 }, { 2, 4, 0 }, { -2, 4, 3 }), Rectangle3d ({ 2, -4, 0 }, { -2, -4, 0 }, { 2, -4, 3 }) };
}

std::vector<Polygon> oneFloor()
{
    // Counter-clockwise seen from above, which makes the normal point up.
    Polygon p;
    p.addVertex ({ -2, -4, 0 });
    p.addVertex ({ 2, -4, 0 });
    p.addVertex ({ 2, 4, 0 });
    p.addVertex ({ -2, 4, 0 });
    return { p };
}
} // namespace

TEST (BlockArena, AllocationsFollowEachOtherAndGrowIntoNewBlocks)
{
    BlockArena arena (64);
    EXPECT_EQ (arena.getBlockCount(), 1u);
    auto* a = static_cast<char*> (arena.allocate (16));
    auto* b = static_cast<char*> (arena.allocate (16));
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (b, a + 16);
    EXPECT_EQ (arena.getRemaining(), 32u);

    // After two times 16 bytes 32 of the 64 are left, too few for 100.
    auto* big = arena.allocate (100); // larger than the block: a new block of that size
    ASSERT_NE (big, nullptr);
    EXPECT_EQ (arena.getBlockCount(), 2u);
    EXPECT_GE (arena.getBlockSize(), 100u);

    auto* odd = static_cast<char*> (arena.allocate (3));
    // The 3 bytes before it would leave an unaligned address, so the arena has to skip ahead
    // before it hands out these 8.
    auto* next = static_cast<char*> (arena.allocate (8));
    ASSERT_NE (odd, nullptr);
    EXPECT_EQ ((reinterpret_cast<std::uintptr_t> (next) % BlockArena::alignment), 0u);
}

TEST (RoomModel, BuildListsRectanglesThenPolygonsInOneBlock)
{
    RoomModel model;
    model.build (twoWalls(), oneFloor());
    ASSERT_EQ (model.surfaceCount(), 3);
    EXPECT_EQ (model.rectangleCount(), 2);
    EXPECT_EQ (model.polygonCount(), 1);
    EXPECT_TRUE (model.ownsArena());
    EXPECT_EQ (model.surface (0).vertexCount(), 4);
    // Both sides are compared as Surface pointers to show that surface() refers to the stored
    // object and not to a copy.
    EXPECT_EQ (&model.surface (0), static_cast<const Surface*> (&model.rectangle (0)));
    EXPECT_EQ (&model.surface (2), static_cast<const Surface*> (&model.polygon (0)));
    EXPECT_FLOAT_EQ (model.surface (1).vertex (1).y, -4.0f);
    EXPECT_TRUE (model.surface (0).isInFront ({ 0, 0, 1 }));
    EXPECT_TRUE (model.surface (1).isInFront ({ 0, 0, 1 }));
    EXPECT_TRUE (model.surface (2).isInFront ({ 0, 0, 1 }));
}

TEST (RoomModel, CopiesOwnOrBorrowAnArenaAndStayIndependent)
{
    RoomModel original;
    original.build (twoWalls(), oneFloor());

    RoomModel owned;
    owned.copyFrom (original);
    EXPECT_TRUE (owned.ownsArena());

    // Room for two copies of two rectangles and one polygon. The arena is declared before its
    // borrowers and so is destroyed after them.
    BlockArena shared (RoomModel::storageBytes (2, 1) * 2);
    RoomModel borrowedA, borrowedB;
    borrowedA.copyFrom (original, &shared);
    borrowedB.copyFrom (original, &shared);
    EXPECT_TRUE (borrowedA.hasArena());
    EXPECT_FALSE (borrowedA.ownsArena());
    EXPECT_EQ (shared.getBlockCount(), 1u); // both copies fit the one block

    Matrix4 mirror;
    // The matrix is taken from the original before anything moves, so mirroring surface 0 in the
    // loop cannot affect the surfaces after it.
    original.surface (0).mirrorTransform (mirror);
    for (int i = 0; i < borrowedA.surfaceCount(); ++i)
        borrowedA.surface (i).transform (mirror);

    for (auto* copy : { &owned, &borrowedB })
    {
        ASSERT_EQ (copy->surfaceCount(), 3);
        for (int i = 0; i < 3; ++i)
            for (int v = 0; v < 4; ++v)
            {
                EXPECT_FLOAT_EQ (copy->surface (i).vertex (v).x, original.surface (i).vertex (v).x);
                // The mirror across y = 4 changes y alone, so this is the comparison that would
                // reveal shared vertices.
                EXPECT_FLOAT_EQ (copy->surface (i).vertex (v).y, original.surface (i).vertex (v).y);
            }
    }
    EXPECT_FLOAT_EQ (borrowedA.surface (1).vertex (1).y, 12.0f); // y = -4 mirrored across y = 4
}

TEST (RoomModel, EmptyModelHasNoSurfaces)
{
    RoomModel model;
    EXPECT_EQ (model.surfaceCount(), 0);
    // Building from empty lists still gives the model an arena of its own, and such a model can be
    // copied.
    model.build ({}, {});
    EXPECT_EQ (model.surfaceCount(), 0);
    EXPECT_TRUE (model.ownsArena());

    RoomModel copy;
    copy.copyFrom (model);
    EXPECT_EQ (copy.surfaceCount(), 0);
}
