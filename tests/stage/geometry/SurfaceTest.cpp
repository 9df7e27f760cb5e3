/*
 * Tests the two kinds of surface a room is made of, Rectangle3d and Polygon, through what they
 * share: vertices, a ray test, a mirror matrix and a transform. Small helpers supply a wall, a
 * floor and a ceiling whose normals are known from their vertex order. The mirror tests take the
 * matrix from one surface with mirrorTransform and apply it to another with transform, which is
 * where rectangles and polygons differ in how their normal behaves.
 */
#include "stage/geometry/Surface.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tmv;

namespace
{
// The tolerance is absolute and applies to each component by itself.
void expectVector (Vector3 actual, Vector3 expected, float tolerance = 1.0e-5f)
{
    EXPECT_NEAR (actual.x, expected.x, tolerance);
    EXPECT_NEAR (actual.y, expected.y, tolerance);
    EXPECT_NEAR (actual.z, expected.z, tolerance);
}

/** The wall y = 4, x in [-2, 2], z in [0, 3], facing -y (into a room lying at y < 4). */
Rectangle3d backWall()
{
    return Rectangle3d ({ -2, 4, 0 }, { 2, 4, 0 }, { -2, 4, 3 });
}

/** A 4 x 4 m floor at z = 0 with its normal up, vertices counter-clockwise seen from above. */
Polygon floorSquare()
{
    Polygon p;
    p.addVertex ({ -2, -2, 0 });
    p.addVertex ({ 2, -2, 0 });
    p.addVertex ({ 2, 2, 0 });
    p.addVertex ({ -2, 2, 0 });
    return p;
}

/** The same square as a ceiling at z = 3 with its normal down. */
Polygon ceilingSquare()
{
    Polygon p;
    p.addVertex ({ 2, -2, 3 });
    p.addVertex ({ -2, -2, 3 });
    p.addVertex ({ -2, 2, 3 });
    p.addVertex ({ 2, 2, 3 });
    return p;
}
} // namespace

TEST (Rectangle3d, ConstructionAndVertexOrder)
{
    const auto wall = backWall();
    expectVector (wall.normal, { 0, -1, 0 });
    EXPECT_FLOAT_EQ (wall.edge1LengthSquared, 16.0f);
    EXPECT_FLOAT_EQ (wall.edge2LengthSquared, 9.0f);
    EXPECT_EQ (wall.vertexCount(), 4);
    // The outline starts at the end of edge 2, then goes through the corner and the end of edge 1
    // to the point opposite the corner. An index outside 0 to 3 gives the zero vector.
    expectVector (wall.vertex (0), { -2, 4, 3 });
    expectVector (wall.vertex (1), { -2, 4, 0 });
    expectVector (wall.vertex (2), { 2, 4, 0 });
    expectVector (wall.vertex (3), { 2, 4, 3 });
    expectVector (wall.vertex (4), { 0, 0, 0 });
    expectVector (wall.vertex (-1), { 0, 0, 0 });
}

TEST (Rectangle3d, RayHitsTable)
{
    const auto wall = backWall();
    // clang-format off
    struct Row { const char* name; Ray ray; bool hits; float t; };
    // Hits closer than a small minimum distance are refused, so a ray starting on a wall does not
    // hit that same wall. The edges belong to the rectangle: at x = 2 the offset from the corner
    // times edge 1 is 4 x 4 = 16, equal to |edge1|^2, while x = 2.5 gives 18 and misses.
    const Row rows[] = {
        { "straight at the wall from 3 m", { { 0, 1, 1 }, { 0, 1, 0 } }, true, 3.0f },
        { "0.00005 m in front of the wall", { { 0, 3.99995f, 1 }, { 0, 1, 0 } }, false, 0.0f },
        { "pointing away", { { 0, 1, 1 }, { 0, -1, 0 } }, false, 0.0f },
        { "parallel to the wall", { { 0, 1, 1 }, { 1, 0, 0 } }, false, 0.0f },
        { "beside the wall", { { 2.5f, 1, 1 }, { 0, 1, 0 } }, false, 0.0f },
        { "on the corner edge a = 0", { { -2, 1, 1 }, { 0, 1, 0 } }, true, 3.0f },
        { "on the far edge a = |edge1|^2", { { 2, 1, 1 }, { 0, 1, 0 } }, true, 3.0f },
        { "on the top edge b = |edge2|^2", { { 0, 1, 3 }, { 0, 1, 0 } }, true, 3.0f },
        { "just above the top edge", { { 0, 1, 3.001f }, { 0, 1, 0 } }, false, 0.0f },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A value no hit can produce, so that an unwanted write on a miss shows.
        float t = -1.0f;
        EXPECT_EQ (wall.intersectRay (row.ray, t), row.hits);
        if (row.hits)
        {
            EXPECT_FLOAT_EQ (t, row.t);
        }
        else
        {
            EXPECT_EQ (t, -1.0f); // t is written only on a hit
        }
    }
}

TEST (Rectangle3d, MirroringTwiceRestoresTheRectangle)
{
    const auto original = Rectangle3d ({ 1, 2, 0.5f }, { 1.5f, 3, 0.5f }, { 1, 2, 2 });
    auto r = original;
    const auto plane = Rectangle3d ({ 0, 2, 0 }, { 0, 2, 1 }, { 1, 2, 0 }); // y = 2
    Matrix4 mirror;
    plane.mirrorTransform (mirror);
    r.transform (mirror);
    expectVector (r.corner, { 1, 2, 0.5f });
    // An edge is a direction, so it is mirrored without the plane's offset: (0.5, 1, 0) becomes
    // (0.5, -1, 0). The corner at y = 2 lies on the plane and stays.
    expectVector (r.edge1, { 0.5f, -1, 0 });
    r.transform (mirror);
    expectVector (r.corner, original.corner);
    expectVector (r.edge1, original.edge1);
    expectVector (r.edge2, original.edge2);
    expectVector (r.normal, original.normal);
    EXPECT_NEAR (r.edge1LengthSquared, original.edge1LengthSquared, 1.0e-5f);
}

TEST (Rectangle3d, InFrontTests)
{
    const auto wall = backWall();
    EXPECT_TRUE (wall.isInFront ({ 0, 0, 1 }));
    EXPECT_TRUE (wall.isInFront ({ 0, 4, 1 })); // on the plane counts as in front
    EXPECT_FALSE (wall.isInFront ({ 0, 5, 1 }));

    const auto floor = floorSquare();
    // The wall stands on the floor, with two vertices exactly in its plane, and still counts as in
    // front. The low wall reaches down to z = -1, and being partly behind is enough to fail.
    EXPECT_TRUE (wall.isInFrontOf (floor));
    const auto lowWall = Rectangle3d ({ -2, 4, -1 }, { 2, 4, -1 }, { -2, 4, 3 });
    EXPECT_FALSE (lowWall.isInFrontOf (floor));
}

TEST (Polygon, NormalAndMirror)
{
    const auto floor = floorSquare();
    const auto n = floor.unnormalisedNormal();
    // The length of this normal is left open, so its direction is tested by sign.
    EXPECT_GT (n.z, 0.0f);
    EXPECT_FLOAT_EQ (n.x, 0.0f);
    EXPECT_FLOAT_EQ (n.y, 0.0f);

    auto ceiling = ceilingSquare();
    Matrix4 mirror;
    ceiling.mirrorTransform (mirror);
    // Across z = 3 the image of z is 6 - z, so 1 goes to 5.
    expectVector (mirror.applyToPoint ({ 1, 1, 1 }), { 1, 1, 5 });

    // Across the wall x = 5 a rectangle carries the mirror image of its inward normal, while a
    // polygon, whose vertex order is mirrored, computes the opposite of that.
    const auto sideWall = Rectangle3d ({ 5, -2, 0 }, { 5, 2, 0 }, { 5, -2, 3 });
    Matrix4 wallMirror;
    sideWall.mirrorTransform (wallMirror);
    auto image = floorSquare();
    image.transform (wallMirror);
    EXPECT_LT (image.unnormalisedNormal().z, 0.0f);
    // The same square as the polygon above, so that the two normals can be compared after the same
    // mirroring.
    auto floorAsRectangle = Rectangle3d ({ -2, -2, 0 }, { 2, -2, 0 }, { -2, 2, 0 });
    ASSERT_GT (floorAsRectangle.normal.z, 0.0f);
    floorAsRectangle.transform (wallMirror);
    EXPECT_GT (floorAsRectangle.normal.z, 0.0f);
    // Across x = 5 the image of x is 10 - x, so -2 goes to 12.
    EXPECT_FLOAT_EQ (image.vertex (0).x, 12.0f);
}

TEST (Polygon, RayHitsFloorAndCeilingAlike)
{
    // Seen from above the two outlines run in opposite directions, so the inside test must not
    // depend on the winding.
    const Polygon polygons[] = { floorSquare(), ceilingSquare() };
    const float planeZ[] = { 0.0f, 3.0f };
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE (k == 0 ? "floor" : "ceiling");
        const float direction = k == 0 ? -1.0f : 1.0f;
        float t = -1.0f;
        EXPECT_TRUE (polygons[k].intersectRay ({ { 0.5f, -0.5f, 1.5f }, { 0, 0, direction } }, t));
        EXPECT_FLOAT_EQ (t, std::abs (planeZ[k] - 1.5f));
        t = -1.0f;
        // The three misses are a point beside the square, a ray pointing away and a ray parallel
        // to the plane. None of them may write t.
        EXPECT_FALSE (polygons[k].intersectRay ({ { 2.5f, 0, 1.5f }, { 0, 0, direction } }, t));
        EXPECT_FALSE (polygons[k].intersectRay ({ { 0, 0, 1.5f }, { 0, 0, -direction } }, t));
        EXPECT_FALSE (polygons[k].intersectRay ({ { 0, 0, 1.5f }, { 1, 0, 0 } }, t));
        EXPECT_EQ (t, -1.0f);
    }
}

TEST (Polygon, RayThroughAVertexCountsOneCrossing)
{
    const auto floor = floorSquare();
    float t = -1.0f;
    // The ray meets the corner shared by two edges. Counting it once for each edge would make the
    // number of crossings even and put the point outside.
    EXPECT_TRUE (floor.intersectRay ({ { -2, -2, 5 }, { 0, 0, -1 } }, t));
    EXPECT_FLOAT_EQ (t, 5.0f);
}

TEST (Polygon, ConcaveOutlineIsTestedByCrossings)
{
    // An L shape: the notch at x > 0, y > 0 is outside.
    Polygon l;
    for (Vector3 v : { Vector3 { -2, -2, 0 }, Vector3 { 2, -2, 0 }, Vector3 { 2, 0, 0 }, Vector3 { 0, 0, 0 },
                       Vector3 { 0, 2, 0 }, Vector3 { -2, 2, 0 } })
        l.addVertex (v);
    // clang-format off
    struct Row { float x, y; bool inside; };
    // A line of constant y shows the rule: at y = 1 it meets the outline at x = -2 and x = 0. The
    // point x = -1 has one crossing on either side, an odd number, and is inside; x = 1 has both
    // on one side and is outside.
    const Row rows[] = { { -1, -1, true }, { 1, -1, true }, { -1, 1, true }, { 1, 1, false }, { 3, 0.5f, false } };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.x << ", " << row.y);
        float t = 0.0f;
        EXPECT_EQ (l.intersectRay ({ { row.x, row.y, 1 }, { 0, 0, -1 } }, t), row.inside);
    }
}

TEST (Polygon, HoldsAtMostSixteenVerticesAndCopiesTheUsedOnes)
{
    Polygon p;
    // Vertices 16 to 19 are ignored without an error, so the last one kept is x = 15. The points
    // lie on one line, which does no harm because nothing but the storage is tested.
    for (int i = 0; i < 20; ++i)
        p.addVertex ({ (float) i, 0, 0 });
    EXPECT_EQ (p.vertexCount(), Polygon::maxVertices);
    expectVector (p.vertex (15), { 15, 0, 0 });
    // Index 16 is just past the end and gives the zero vector, as it does for a rectangle.
    expectVector (p.vertex (16), { 0, 0, 0 });

    const Polygon copy (p);
    EXPECT_EQ (copy.vertexCount(), 16);
    expectVector (copy.vertex (7), { 7, 0, 0 });
}
