/*
 * Supplies the vector, stage box and matrix arithmetic of the stage frame. The box functions share
 * one set of bounds, and the matrix functions share the column-major layout, in which row i and
 * column j sit at m[i + 4 * j].
 */
#include "stage/geometry/Geometry.h"

#include <cmath>

namespace tmv
{
Vector3 Vector3::add (Vector3 a, Vector3 b) noexcept
{
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}

Vector3 Vector3::subtract (Vector3 a, Vector3 b) noexcept
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}

Vector3 Vector3::scaled (Vector3 v, float s) noexcept
{
    return { v.x * s, v.y * s, v.z * s };
}

Vector3 Vector3::cross (Vector3 a, Vector3 b) noexcept
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

Vector3 Vector3::normalised (Vector3 v) noexcept
{
    const float inverseLength = 1.0f / std::sqrt (v.x * v.x + v.y * v.y + v.z * v.z);
    return { v.x * inverseLength, v.y * inverseLength, v.z * inverseLength };
}

namespace
{
double clampCoordinate (double value, double lower, double upper) noexcept
{
    // The negated test is true for NaN, which a plain value < lower would let through to the final
    // return.
    if (! (value >= lower))
        return lower;
    if (value > upper)
        return upper;
    return value;
}
} // namespace

Vector3 StageSize::clamp (Vector3 p) const noexcept
{
    const double z = clampCoordinate (p.z, 0.0, height);
    const double y = clampCoordinate (p.y, -frontOffset, depth - frontOffset);
    const double x = clampCoordinate (p.x, -width / 2.0, width / 2.0);
    return { (float) x, (float) y, (float) z };
}

Vector3 StageSize::offsetToInside (Vector3 p) const noexcept
{
    // For a width of 50 and x = 27, the clamped x is 25 and the shift is -2.
    return Vector3::subtract (clamp (p), p);
}

Vector3 StageSize::minCorner() const noexcept
{
    return { (float) (-width / 2.0), (float) -frontOffset, 0.0f };
}

Vector3 StageSize::maxCorner() const noexcept
{
    return { (float) (width / 2.0), (float) (depth - frontOffset), (float) height };
}

void Matrix4::multiply (const Matrix4& a, const Matrix4& b, Matrix4& out) noexcept
{
    // Writing into out directly would overwrite inputs that later sums still need when out is a or
    // b.
    Matrix4 result;
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i + 4 * k] * b.m[k + 4 * j];
            result.m[i + 4 * j] = sum;
        }
    }
    out = result;
}

Matrix4 Matrix4::reflection (float nx, float ny, float nz, float d) noexcept
{
    Matrix4 r;
    // The matrix expresses p' = p - 2 (n.p + d) n. For the plane x = 5, n is (1, 0, 0) and d is
    // -5, so m[0] is -1 and m[12] is 10, and x = 3 lands on 7. The formula needs a unit normal, as
    // any other length would scale the result.
    r.m[0] = 1.0f - 2.0f * nx * nx;
    r.m[1] = -2.0f * nx * ny;
    r.m[2] = -2.0f * nx * nz;
    r.m[3] = 0.0f;
    r.m[4] = r.m[1];
    r.m[5] = 1.0f - 2.0f * ny * ny;
    r.m[6] = -2.0f * ny * nz;
    r.m[7] = 0.0f;
    r.m[8] = r.m[2];
    r.m[9] = r.m[6];
    r.m[10] = 1.0f - 2.0f * nz * nz;
    r.m[11] = 0.0f;
    r.m[12] = -2.0f * nx * d;
    r.m[13] = -2.0f * ny * d;
    r.m[14] = -2.0f * nz * d;
    r.m[15] = 1.0f;
    return r;
}

Vector3 Matrix4::applyToPoint (Vector3 p) const noexcept
{
    return { m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
             m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
             m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14] };
}

Vector3 Matrix4::applyToDirection (Vector3 v) const noexcept
{
    // Leaving out m[12] to m[14] matters for mirrored axes: the plane x = 5 turns direction (1, 0,
    // 0) into (-1, 0, 0), wherever the plane lies.
    return { m[0] * v.x + m[4] * v.y + m[8] * v.z,
             m[1] * v.x + m[5] * v.y + m[9] * v.z,
             m[2] * v.x + m[6] * v.y + m[10] * v.z };
}
} // namespace tmv
