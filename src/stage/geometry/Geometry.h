#pragma once

#include <cstdint>

namespace tmv
{
/** A point or direction of the stage frame in m (x right, y into the stage, z up); plain value. */
struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    static Vector3 add (Vector3 a, Vector3 b) noexcept;
    /** a - b. */
    static Vector3 subtract (Vector3 a, Vector3 b) noexcept;
    static Vector3 scaled (Vector3 v, float s) noexcept;
    static Vector3 cross (Vector3 a, Vector3 b) noexcept;
    /** One reciprocal of the length, then three products; a zero vector gives non-finite parts. */
    static Vector3 normalised (Vector3 v) noexcept;
};

/** The stage box in m: x in [-width/2, width/2], y in [-frontOffset, depth - frontOffset],
    z in [0, height]. */
struct StageSize
{
    double width = 0.0;
    double depth = 0.0;
    double height = 0.0;
    double frontOffset = 0.0;

    /** The point moved into the box per axis, compared in double; NaN goes to the lower bound. */
    Vector3 clamp (Vector3 p) const noexcept;
    /** clamp (p) - p: the shift in m that brings p into the box, zero inside. */
    Vector3 offsetToInside (Vector3 p) const noexcept;
    Vector3 minCorner() const noexcept;
    Vector3 maxCorner() const noexcept;
};

/** A 4 x 4 transform, column-major m0..m15: x' = m0 x + m4 y + m8 z + m12 and so on. */
struct Matrix4
{
    float m[16] = { 1.0f, 0.0f, 0.0f, 0.0f,
                    0.0f, 1.0f, 0.0f, 0.0f,
                    0.0f, 0.0f, 1.0f, 0.0f,
                    0.0f, 0.0f, 0.0f, 1.0f };

    static Matrix4 identity() noexcept { return {}; }
    /** out = a * b: applies b first, then a. out may be a or b. */
    static void multiply (const Matrix4& a, const Matrix4& b, Matrix4& out) noexcept;
    /** The reflection across the plane n.p + d = 0 for a unit normal n. */
    static Matrix4 reflection (float nx, float ny, float nz, float d) noexcept;

    Vector3 applyToPoint (Vector3 p) const noexcept;
    /** Rotational part only, no translation. */
    Vector3 applyToDirection (Vector3 v) const noexcept;
};

/** A half-line; callers pass a unit direction so the hit parameter t is a distance in m. */
struct Ray
{
    Vector3 origin;
    Vector3 direction;
};
} // namespace tmv
