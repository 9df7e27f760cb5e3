/*
 * Implements the two flat surface kinds: ray hits, mirroring across the plane, movement and
 * front-side tests. A rectangle keeps its unit normal and squared edge lengths, which transform
 * must keep in step with the edges; a polygon derives its normal from its first three vertices on
 * each use. Both ray tests first find where the ray meets the plane, then check whether that point
 * lies within the outline, and write t only once both steps succeed.
 */
#include "stage/geometry/Surface.h"

#include <cmath>
#include <limits>

namespace tmv
{
namespace
{
float dot (Vector3 a, Vector3 b) noexcept
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/** The hit parameter test of both surface kinds: only hits beyond 0.0001 m and finite. */
bool acceptsHitParameter (float t) noexcept
{
    // A ray parallel to the plane divides by zero and gives an infinity or NaN. The first
    // comparison rejects NaN and minus infinity, the second plus infinity, so callers need no
    // separate parallel test.
    return (double) t > 0.0001 && t != std::numeric_limits<float>::infinity();
}
} // namespace

// Members initialise in declaration order, so the edges must stay declared before the normal and
// squared lengths computed from them.
Rectangle3d::Rectangle3d (Vector3 c, Vector3 a, Vector3 b) noexcept
    : corner (c),
      edge1 (Vector3::subtract (a, c)),
      edge2 (Vector3::subtract (b, c)),
      normal (Vector3::normalised (Vector3::cross (edge1, edge2))),
      edge1LengthSquared (dot (edge1, edge1)),
      edge2LengthSquared (dot (edge2, edge2))
{
}

Vector3 Rectangle3d::vertex (int index) const noexcept
{
    switch (index)
    {
        // This numbering makes (P2 - P1) x (P0 - P1) equal edge1 x edge2, the same winding rule as
        // Polygon.
        case 0: return Vector3::add (corner, edge2);
        case 1: return corner;
        case 2: return Vector3::add (corner, edge1);
        case 3: return Vector3::add (Vector3::add (corner, edge1), edge2);
        default: return {};
    }
}

bool Rectangle3d::intersectRay (const Ray& ray, float& t) const noexcept
{
    const float hitT = dot (normal, Vector3::subtract (corner, ray.origin)) / dot (normal, ray.direction);
    if (! acceptsHitParameter (hitT))
        return false;

    const auto hit = Vector3::add (ray.origin, Vector3::scaled (ray.direction, hitT));
    const auto r = Vector3::subtract (hit, corner);
    // For perpendicular edges, comparing with the squared length avoids a division: with edge1 4 m
    // long and a hit 3 m along it, a is 12 and must lie within 0 to 16.
    const float a = dot (r, edge1);
    const float b = dot (r, edge2);
    if (! (a >= 0.0f && a <= edge1LengthSquared && b >= 0.0f && b <= edge2LengthSquared))
        return false;

    t = hitT;
    return true;
}

void Rectangle3d::mirrorTransform (Matrix4& out) const noexcept
{
    // d is the constant in the plane equation n . p + d = 0; a normal (0, 0, 1) with a corner at z
    // = 2 gives d = -2.
    const float d = -dot (normal, corner);
    out = Matrix4::reflection (normal.x, normal.y, normal.z, d);
}

void Rectangle3d::transform (const Matrix4& m) noexcept
{
    corner = m.applyToPoint (corner);
    edge1 = m.applyToDirection (edge1);
    edge2 = m.applyToDirection (edge2);
    // The normal is moved rather than recomputed from the edges, because a mirroring reverses the
    // sign of their cross product.
    normal = m.applyToDirection (normal);
    edge1LengthSquared = dot (edge1, edge1);
    edge2LengthSquared = dot (edge2, edge2);
}

bool Rectangle3d::isInFront (Vector3 point) const noexcept
{
    // A point on the plane itself counts as in front.
    return dot (normal, Vector3::subtract (point, corner)) >= 0.0f;
}

bool Rectangle3d::isInFrontOf (const Surface& other) const noexcept
{
    return other.isInFront (vertex (1)) && other.isInFront (vertex (0)) && other.isInFront (vertex (2))
           && other.isInFront (vertex (3));
}

Polygon::Polygon (const Polygon& other) noexcept
    : Surface(),
      count (other.count)
{
    // No extra bound is needed, as count grows only in addVertex, which stops at maxVertices.
    for (int i = 0; i < count; ++i)
        vertices[i] = other.vertices[i];
}

Polygon& Polygon::operator= (const Polygon& other) noexcept
{
    count = other.count;
    for (int i = 0; i < count; ++i)
        vertices[i] = other.vertices[i];
    return *this;
}

void Polygon::addVertex (Vector3 v) noexcept
{
    if (count < maxVertices)
        vertices[count++] = v;
}

Vector3 Polygon::vertex (int index) const noexcept
{
    if (index < 0 || index >= count)
        return {};
    return vertices[index];
}

Vector3 Polygon::unnormalisedNormal() const noexcept
{
    // vertex() rather than the array keeps this defined for fewer than three points. If the first
    // three vertices lie on one line the normal is zero and intersectRay finds no hit.
    return Vector3::cross (Vector3::subtract (vertex (2), vertex (1)), Vector3::subtract (vertex (0), vertex (1)));
}

bool Polygon::intersectRay (const Ray& ray, float& t) const noexcept
{
    if (count < 3)
        return false;

    const auto n = unnormalisedNormal();
    // The normal's length cancels in this ratio, so it need not be normalised.
    const float hitT = dot (n, Vector3::subtract (vertices[0], ray.origin)) / dot (n, ray.direction);
    if (! acceptsHitParameter (hitT))
        return false;

    const auto hit = Vector3::add (ray.origin, Vector3::scaled (ray.direction, hitT));

    // The projection drops the axis of the normal's largest component: 0 = x, 1 = y, 2 = z.
    const float ax = std::abs (n.x), ay = std::abs (n.y), az = std::abs (n.z);
    // Dropping the largest component keeps the flattened outline from collapsing to a line. For n
    // = (0.2, -0.9, 0.3) y is dropped and x and z remain.
    int dropped;
    if (ax >= ay)
        dropped = az > ax ? 2 : 0;
    else
        dropped = az > ay ? 2 : 1;

    auto project = [dropped] (Vector3 p, float& u, float& v) noexcept {
        switch (dropped)
        {
            // clang-format off
            case 0:  u = p.y; v = p.z; break;
            case 1:  u = p.x; v = p.z; break;
            default: u = p.x; v = p.y; break;
            // clang-format on
        }
    };

    float us[maxVertices], vs[maxVertices];
    float hu, hv;
    project (hit, hu, hv);
    for (int i = 0; i < count; ++i)
    {
        project (vertices[i], us[i], vs[i]);
        // Moving the hit to the origin reduces the inside test to counting edges that cross the
        // positive u axis.
        us[i] -= hu;
        vs[i] -= hv;
    }

    int crossings = 0;
    // A v of exactly 0 counts as positive, so each vertex has one definite side of the axis.
    int sign = vs[0] < 0.0f ? -1 : 1;
    for (int i = 0; i < count; ++i)
    {
        const int j = (i + 1) % count;
        const int nextSign = vs[j] < 0.0f ? -1 : 1;

        if (us[i] == 0.0f && vs[i] == 0.0f)
        {
            ++crossings;
        }
        else if (sign != nextSign)
        {
            const bool iPositive = us[i] > 0.0f;
            const bool jPositive = us[j] > 0.0f;
            // With both ends at positive u the crossing needs no division. In the mixed case the
            // quotient is u where the edge meets v = 0: (3, -1) to (-1, 1) gives (3 - 1) / 2 = 1,
            // which counts. The differing signs keep the divisor from being zero.
            if (iPositive && jPositive)
                ++crossings;
            else if (iPositive != jPositive && (us[i] * vs[j] - vs[i] * us[j]) / (vs[j] - vs[i]) > 0.0f)
                ++crossings;
        }

        sign = nextSign;
    }

    // An odd number of crossings means the hit is inside, for concave outlines too.
    if ((crossings & 1) == 0)
        return false;

    t = hitT;
    return true;
}

void Polygon::mirrorTransform (Matrix4& out) const noexcept
{
    const auto n = Vector3::normalised (unnormalisedNormal());
    const float d = -dot (n, vertex (0));
    out = Matrix4::reflection (n.x, n.y, n.z, d);
}

void Polygon::transform (const Matrix4& m) noexcept
{
    for (int i = 0; i < count; ++i)
        vertices[i] = m.applyToPoint (vertices[i]);
}

bool Polygon::isInFront (Vector3 point) const noexcept
{
    // Only the sign matters here, so the normal's length is left as it is.
    return dot (unnormalisedNormal(), Vector3::subtract (point, vertex (0))) >= 0.0f;
}

bool Polygon::isInFrontOf (const Surface& other) const noexcept
{
    for (int i = 0; i < count; ++i)
        if (! other.isInFront (vertices[i]))
            return false;
    return true;
}
} // namespace tmv
