#pragma once

#include "stage/geometry/Geometry.h"

namespace tmv
{
/** A flat reflecting surface of a room model; its normal points into the room. Surfaces own no
    memory, so a copy of the object is a complete copy of the surface. */
class Surface
{
public:
    virtual ~Surface() = default;

    virtual Vector3 vertex (int index) const noexcept = 0;
    virtual int vertexCount() const noexcept = 0;
    /** Hits only for t > 0.0001 m along a unit direction; writes t only on a hit. */
    virtual bool intersectRay (const Ray& ray, float& t) const noexcept = 0;
    /** The reflection across the surface's plane. */
    virtual void mirrorTransform (Matrix4& out) const noexcept = 0;
    /** Moves the surface in place. */
    virtual void transform (const Matrix4& m) noexcept = 0;
    virtual bool isInFront (Vector3 point) const noexcept = 0;
    /** True when every vertex of this surface is in front of the other one. */
    virtual bool isInFrontOf (const Surface& other) const noexcept = 0;
};

/** A parallelogram: a corner and two edges leaving it, with the stored unit normal edge1 x edge2. */
class Rectangle3d final : public Surface
{
public:
    Rectangle3d() noexcept = default;
    /** edge1 = a - c, edge2 = b - c. */
    Rectangle3d (Vector3 c, Vector3 a, Vector3 b) noexcept;

    /** 0 = C + edge2, 1 = C, 2 = C + edge1, 3 = C + edge1 + edge2; anything else (0, 0, 0). */
    Vector3 vertex (int index) const noexcept override;
    int vertexCount() const noexcept override { return 4; }
    bool intersectRay (const Ray& ray, float& t) const noexcept override;
    void mirrorTransform (Matrix4& out) const noexcept override;
    /** The normal is moved as a direction and not normalised again. */
    void transform (const Matrix4& m) noexcept override;
    bool isInFront (Vector3 point) const noexcept override;
    bool isInFrontOf (const Surface& other) const noexcept override;

    Vector3 corner;
    Vector3 edge1;
    Vector3 edge2;
    Vector3 normal;
    float edge1LengthSquared = 0.0f;
    float edge2LengthSquared = 0.0f;
};

/** A planar polygon of up to 16 vertices; its normal (P2 - P1) x (P0 - P1) is never stored. */
class Polygon final : public Surface
{
public:
    static constexpr int maxVertices = 16;

    Polygon() noexcept = default;
    Polygon (const Polygon& other) noexcept;
    Polygon& operator= (const Polygon& other) noexcept;

    /** Appends a vertex; ignored beyond maxVertices. */
    void addVertex (Vector3 v) noexcept;

    /** Out-of-range indices give (0, 0, 0). */
    Vector3 vertex (int index) const noexcept override;
    int vertexCount() const noexcept override { return count; }
    bool intersectRay (const Ray& ray, float& t) const noexcept override;
    void mirrorTransform (Matrix4& out) const noexcept override;
    void transform (const Matrix4& m) noexcept override;
    bool isInFront (Vector3 point) const noexcept override;
    bool isInFrontOf (const Surface& other) const noexcept override;

    /** (P2 - P1) x (P0 - P1), not normalised. */
    Vector3 unnormalisedNormal() const noexcept;

private:
    int count = 0;
    Vector3 vertices[maxVertices];
};
} // namespace tmv
