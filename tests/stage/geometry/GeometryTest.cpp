/*
 * Checks the stage's vector, box and matrix arithmetic against results worked out by hand. The
 * tests share one asymmetric stage box and one component-wise comparison, and none depends on
 * another having run. Exact equality is the default; a tolerance is passed only where square roots
 * make the results inexact.
 */
#include "stage/geometry/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tmv;

namespace
{
// With the default tolerance of 0 the components must be equal, and a NaN component fails at any
// tolerance.
void expectVector (Vector3 actual, Vector3 expected, float tolerance = 0.0f)
{
    EXPECT_NEAR (actual.x, expected.x, tolerance);
    EXPECT_NEAR (actual.y, expected.y, tolerance);
    EXPECT_NEAR (actual.z, expected.z, tolerance);
}

// Spans x from -9 to 9 (half of 18 each way), y from -8 to 26 - 8 = 18, and z from 0 to 10. The
// uneven y range exposes code that centres the depth.
const StageSize cathedralStage { 18.0, 26.0, 10.0, 8.0 };
} // namespace

TEST (Vector3, CrossProductFollowsTheRightHandRule)
{
    expectVector (Vector3::cross ({ 1, 0, 0 }, { 0, 1, 0 }), { 0, 0, 1 });
    expectVector (Vector3::cross ({ 0, 1, 0 }, { 0, 0, 1 }), { 1, 0, 0 });
    expectVector (Vector3::cross ({ 2, 3, 4 }, { 5, 6, 7 }), { 3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5 });
}

TEST (Vector3, NormalisedHasUnitLengthAndZeroIsNotFinite)
{
    const auto n = Vector3::normalised ({ 3, 0, 4 });
    expectVector (n, { 0.6f, 0.0f, 0.8f }, 1.0e-6f);

    // Pins down that a zero vector gets no fallback direction: callers have to rule it out or
    // check the result.
    const auto zero = Vector3::normalised ({});
    EXPECT_FALSE (std::isfinite (zero.x));
}

TEST (StageSize, ClampAndOffsetToInsideOfAFarPoint)
{
    expectVector (cathedralStage.clamp ({ 100, -100, -5 }), { 9, -8, 0 });
    expectVector (cathedralStage.offsetToInside ({ 100, -100, -5 }), { -91, 92, 5 });
}

TEST (StageSize, ClampTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // clang-format off
    struct Row { Vector3 in; Vector3 out; };
    const Row rows[] = {
        { { 0, 0, 0 }, { 0, 0, 0 } },                // inside stays
        { { 9, 18, 10 }, { 9, 18, 10 } },            // upper bounds are inside
        { { -9, -8, 0 }, { -9, -8, 0 } },            // lower bounds are inside
        { { 9.5f, 18.5f, 11 }, { 9, 18, 10 } },
        { { nan, nan, nan }, { -9, -8, 0 } },        // NaN goes to the lower bound
        { { inf, -inf, inf }, { 9, -8, 10 } },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.in.x << ", " << row.in.y << ", " << row.in.z);
        expectVector (cathedralStage.clamp (row.in), row.out);
        const auto offset = cathedralStage.offsetToInside (row.in);
        // For an infinite x the offset is infinite, and for NaN it is NaN, which equals nothing,
        // so the subtraction is checked only for finite input.
        if (std::isfinite (row.in.x))
        {
            EXPECT_FLOAT_EQ (offset.x, row.out.x - row.in.x);
        }
    }
}

TEST (StageSize, CornersSpanTheBox)
{
    expectVector (cathedralStage.minCorner(), { -9, -8, 0 });
    expectVector (cathedralStage.maxCorner(), { 9, 18, 10 });
}

TEST (Matrix4, ReflectionAcrossAPlaneMapsAPointAndIsItsOwnInverse)
{
    // The arguments are the coefficients of ax + by + cz + d = 0, here y = 2. The point's y goes
    // from 5 to 2 * 2 - 5 = -1, while a direction ignores d and just flips to -5.
    const auto r = Matrix4::reflection (0, 1, 0, -2);
    expectVector (r.applyToPoint ({ 1, 5, 3 }), { 1, -1, 3 });
    expectVector (r.applyToDirection ({ 1, 5, 3 }), { 1, -5, 3 });

    Matrix4 twice;
    Matrix4::multiply (r, r, twice);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ (twice.m[i], Matrix4::identity().m[i]) << "m" << i;
}

TEST (Matrix4, ReflectionOfAnObliquePlaneKeepsPointsOnThePlane)
{
    const float s = std::sqrt (0.5f);
    // The normal (s, s, 0) has unit length, so d is scaled by s too. The origin lies 2s from the
    // plane and moves twice that along the normal: 4s * s = 2 in x and y.
    const auto r = Matrix4::reflection (s, s, 0, -s * 2.0f); // the plane x + y = 2
    expectVector (r.applyToPoint ({ 2, 0, 7 }), { 2, 0, 7 }, 1.0e-5f);
    expectVector (r.applyToPoint ({ 0, 0, 1 }), { 2, 2, 1 }, 1.0e-5f);
    // These four elements keep w at 1, so points need no perspective divide.
    EXPECT_FLOAT_EQ (r.m[3], 0.0f);
    EXPECT_FLOAT_EQ (r.m[7], 0.0f);
    EXPECT_FLOAT_EQ (r.m[11], 0.0f);
    EXPECT_FLOAT_EQ (r.m[15], 1.0f);
}

TEST (Matrix4, MultiplyAppliesTheRightOperandFirst)
{
    Matrix4 translate;
    // Element 12 holds the x translation; the rest relies on a default Matrix4 being the identity.
    translate.m[12] = 1.0f;
    const auto mirrorX = Matrix4::reflection (1, 0, 0, 0);

    Matrix4 mirrorAfterTranslate;
    Matrix4::multiply (mirrorX, translate, mirrorAfterTranslate);
    // Translating first gives -(2 + 1) = -3; mirroring first, below, gives -2 + 1 = -1.
    expectVector (mirrorAfterTranslate.applyToPoint ({ 2, 0, 0 }), { -3, 0, 0 });

    Matrix4 translateAfterMirror;
    Matrix4::multiply (translate, mirrorX, translateAfterMirror);
    expectVector (translateAfterMirror.applyToPoint ({ 2, 0, 0 }), { -1, 0, 0 });
}
