/*
 * Checks the reflections found by walking a tree of mirrored rooms against values worked out
 * separately by geometry. For box rooms, drawShoeboxCase picks the room and both points,
 * shoeboxImages derives the expected images by unfolding, and modelReflections runs the model: it
 * builds the tree, mirrors the capsule into a grid and collects the visible entries. The two sides
 * are matched through findBySurfaces by the sequence of surfaces hit, so apart from the direct
 * sound at index 0 the position in the list does not matter. Further tests look at the tree, the
 * grid rows and named rooms with known floor heights.
 */
#include "stage/geometry/ImageSourceModel.h"
#include "stage/rooms/TmvRooms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace tmv;

namespace
{
// A test-only shoebox [0, Lx] x [0, Ly] x [0, Lz] (m). Surface 2a is the wall at 0 of axis a,
// surface 2a + 1 the wall at L; every normal points into the room.
void makeShoebox (RoomModel& model, double lx, double ly, double lz)
{
    // The cases are drawn in double but the model takes float, which is one reason why the
    // comparisons below need a tolerance.
    const float x = (float) lx, y = (float) ly, z = (float) lz;
    // Each rectangle is a corner followed by the ends of its two edges, and its normal follows
    // edge 1 x edge 2. For the first wall that is (0, y, 0) x (0, 0, z), which points to +x.
    // Swapping the two ends in a row would turn that wall away from the room.
    std::vector<Rectangle3d> walls = {
        { { 0, 0, 0 }, { 0, y, 0 }, { 0, 0, z } },
        { { x, 0, 0 }, { x, 0, z }, { x, y, 0 } },
        { { 0, 0, 0 }, { 0, 0, z }, { x, 0, 0 } },
        { { 0, y, 0 }, { x, y, 0 }, { 0, y, z } },
        { { 0, 0, 0 }, { x, 0, 0 }, { 0, y, 0 } },
        { { 0, 0, z }, { 0, y, z }, { x, 0, z } },
    };
    model.build (walls, {});
}

// Double precision keeps the rounding of the expected values far below the tolerances applied to
// the float results.
struct Point
{
    double v[3];
};

struct ExpectedImage
{
    double distance;
    // Cosine between the ray leaving the source and the source's direction, 1 when the source
    // points straight at the image.
    double cosSrc;
    double cosMic;
    int order;
    // Surface indices in the order the path meets them from the source, empty for the direct
    // sound. This sequence is the key under which findBySurfaces looks for the image.
    std::vector<int> surfaces;
    double smallestGap; // m between consecutive wall crossings (and from the source to the first)
};

/** The images of capsule c heard from source s in the box, by unfolding: per axis image index m
    in -2..2 with |mx| + |my| + |mz| <= 2. Plane k L of the unfolded axis is the wall at 0 for an
    even k and the wall at L for an odd k; the surfaces are the planes the straight line crosses,
    in the order it crosses them. */
std::vector<ExpectedImage> shoeboxImages (const double (&size)[3], Point s, Point sDir, Point c, Point cDir)
{
    std::vector<ExpectedImage> images;
    // The bound on the sum leaves 25 combinations: one with all indices 0, six with a single index
    // of size 1, six with a single index of size 2 and twelve with size 1 on two axes.
    for (int mx = -2; mx <= 2; ++mx)
        for (int my = -2; my <= 2; ++my)
            for (int mz = -2; mz <= 2; ++mz)
            {
                const int m[3] = { mx, my, mz };
                if (std::abs (mx) + std::abs (my) + std::abs (mz) > 2)
                    continue;

                Point image {}, imageDir {};
                for (int a = 0; a < 3; ++a)
                {
                    const double L = size[a], x = c.v[a];
                    // With L = 10 and x = 3 the five images lie at -17, -3, 3, 17 and 23. An odd
                    // index is a reflection of x, an even one a shift by 2 L or by nothing.
                    switch (m[a])
                    {
                        // clang-format off
                        case -2: image.v[a] = x - 2 * L; break;
                        case -1: image.v[a] = -x; break;
                        case 0:  image.v[a] = x; break;
                        case 1:  image.v[a] = 2 * L - x; break;
                        default: image.v[a] = x + 2 * L; break;
                        // clang-format on
                    }
                    // Each mirroring across a wall of this axis flips the component, so two of
                    // them cancel and an odd index leaves it reversed.
                    imageDir.v[a] = (std::abs (m[a]) % 2 == 1) ? -cDir.v[a] : cDir.v[a];
                }

                double d[3], length2 = 0;
                for (int a = 0; a < 3; ++a)
                {
                    d[a] = image.v[a] - s.v[a];
                    length2 += d[a] * d[a];
                }
                const double length = std::sqrt (length2);

                std::vector<std::pair<double, int>> crossings;
                for (int a = 0; a < 3; ++a)
                {
                    // An axis with index 0 is skipped here, which also keeps the division below
                    // away from zero: for any other index the image lies beyond a wall while the
                    // source is inside the box, so d[a] cannot vanish.
                    for (int n = 0; n < std::abs (m[a]); ++n)
                    {
                        const int k = m[a] > 0 ? 1 + n : -n; // planes L, 2L or 0, -L
                        // The fraction of the path at which the ray meets the plane, scaled to
                        // metres from the source.
                        const double t = (k * size[a] - s.v[a]) / d[a] * length;
                        // k can be negative and % keeps its sign, hence the added 2. For k = -1
                        // this gives (-1 + 2) % 2 = 1, the wall at L.
                        crossings.push_back ({ t, 2 * a + ((k % 2 + 2) % 2) });
                    }
                }
                // The crossings were gathered axis by axis; sorting by distance turns them into
                // the order in which the path meets the walls.
                std::sort (crossings.begin(), crossings.end());

                ExpectedImage e;
                e.distance = length;
                e.order = (int) crossings.size();
                // The direct sound has no crossings and keeps this large gap.
                double previous = 0.0, gap = 1.0e9;
                for (auto& [t, surface] : crossings)
                {
                    e.surfaces.push_back (surface);
                    gap = std::min (gap, t - previous);
                    previous = t;
                }
                e.smallestGap = gap;
                e.cosSrc = e.cosMic = 0;
                for (int a = 0; a < 3; ++a)
                {
                    e.cosSrc += d[a] / length * sDir.v[a];
                    // The ray runs towards the capsule, so the sign is turned: a capsule facing
                    // the incoming sound gives +1.
                    e.cosMic -= d[a] / length * imageDir.v[a];
                }
                images.push_back (e);
            }
    return images;
}

Vector3 toVector (Point p)
{
    return { (float) p.v[0], (float) p.v[1], (float) p.v[2] };
}

/** The model's visible images of one capsule heard from one speaker, through the same code the
    pipeline and the source managers run. */
juce::Array<ImageSourceReflection> modelReflections (const RoomModel& room, Vector3 source, Vector3 sourceDir,
                                                     Vector3 capsule, Vector3 capsuleDir, int* nodeCountOut = nullptr)
{
    // buildImageTree fills in the node count, which the grid filling takes as input, so the tree
    // has to come first. The same depth of 2 is passed to the tree, the grid and the visibility
    // step.
    int nodeCount = 0;
    auto root = buildImageTree (room, 2, nodeCount);
    if (nodeCountOut != nullptr)
        *nodeCountOut = nodeCount;

    MirroredCapsule own;
    own.position = capsule;
    own.direction = capsuleDir;
    juce::Array<MirroredCapsule> capsules { own };
    MirroredCapsuleGrid grid;
    fillMirroredCapsuleGrid (*root, nodeCount, 2, capsules, grid);

    juce::Array<ImageSourceReflection> out;
    // One capsule went in, so its images are in row 0. The result is returned by value and stays
    // usable after the tree and the grid are gone.
    appendVisibleReflections (*root, grid.getRow (0), source, sourceDir, 2, out);
    return out;
}

// Returns a pointer into the list, which therefore has to outlive it, or nullptr when no entry has
// exactly this sequence. An empty sequence finds the direct sound.
const ImageSourceReflection* findBySurfaces (const juce::Array<ImageSourceReflection>& list, const std::vector<int>& surfaces)
{
    for (const auto& r : list)
    {
        // The lengths have to agree before std::equal runs, because it reads as many entries of
        // r.surfaces as the wanted sequence has, and a path fills just the first r.order of them.
        if (r.order != (int) surfaces.size())
            continue;
        if (std::equal (surfaces.begin(), surfaces.end(), r.surfaces))
            return &r;
    }
    return nullptr;
}

// Three independent normal variates have no preferred direction, so scaling them to length 1
// spreads the points evenly over the sphere. Uniform coordinates would crowd towards the corners
// of a cube.
Point randomUnit (std::mt19937& rng)
{
    std::normal_distribution<double> n;
    Point p { { n (rng), n (rng), n (rng) } };
    const double l = std::sqrt (p.v[0] * p.v[0] + p.v[1] * p.v[1] + p.v[2] * p.v[2]);
    for (auto& x : p.v)
        x /= l;
    return p;
}

/** A random box with a source and a capsule inside it, at least 0.5 m apart, drawn again until no
    two wall crossings of any image lie within 0.05 m of each other, so that the 0.01 m spacing rule
    and float rounding cannot decide a case. */
struct ShoeboxCase
{
    double size[3];
    Point source, sourceDir, capsule, capsuleDir;
    std::vector<ExpectedImage> images;
};

ShoeboxCase drawShoeboxCase (unsigned seed)
{
    // The generator is seeded once, outside the loop: a rejected draw is followed by fresh
    // numbers, and the same seed still leads to the same case.
    std::mt19937 rng (seed);
    for (;;)
    {
        ShoeboxCase k;
        std::uniform_real_distribution<double> side (4.0, 30.0), height (3.0, 15.0), unit (0.0, 1.0);
        k.size[0] = side (rng);
        k.size[1] = side (rng);
        k.size[2] = height (rng);
        // Both points keep 0.3 m from the walls. On a side of 10 m the coordinate runs from 0.3 to
        // 9.7.
        for (int a = 0; a < 3; ++a)
        {
            k.source.v[a] = 0.3 + unit (rng) * (k.size[a] - 0.6);
            k.capsule.v[a] = 0.3 + unit (rng) * (k.size[a] - 0.6);
        }
        k.sourceDir = randomUnit (rng);
        k.capsuleDir = randomUnit (rng);
        k.images = shoeboxImages (k.size, k.source, k.sourceDir, k.capsule, k.capsuleDir);

        bool clear = k.images[0].distance >= 0.5;
        // Two crossings this close together mean that the path passes near an edge of the box,
        // where rounding could swap the two walls and change the sequence that is searched for.
        for (const auto& image : k.images)
            clear = clear && (image.order == 0 || image.smallestGap > 0.05);
        if (clear)
            return k;
    }
}

const unsigned shoeboxSeeds[] = { 1u, 7u, 42u, 1234u, 9001u, 31337u, 271828u, 314159u };
} // namespace

// The tree offers 30 ordered wall pairs, but 18 of them can be heard: the 6 pairs of opposite
// walls, and 12 of the 24 pairs of adjacent walls, since a straight path crosses two adjacent
// walls in one order and not the other. The 6 single reflections and the direct sound make it 25.
TEST (ImageSourceModel, ShoeboxHasTheTwentyFiveClosedFormImagesUpToSecondOrder)
{
    for (unsigned seed : shoeboxSeeds)
    {
        SCOPED_TRACE (testing::Message() << "seed " << seed);
        const auto k = drawShoeboxCase (seed);
        RoomModel room;
        makeShoebox (room, k.size[0], k.size[1], k.size[2]);
        const auto reflections = modelReflections (room, toVector (k.source), toVector (k.sourceDir),
                                                   toVector (k.capsule), toVector (k.capsuleDir));

        ASSERT_EQ (k.images.size(), 25u);
        // Equal counts, together with a match for each expected sequence below, leave no room for
        // an extra or repeated reflection.
        ASSERT_EQ (reflections.size(), 25);
        EXPECT_EQ (reflections[0].order, 0);

        for (const auto& e : k.images)
        {
            const auto* r = findBySurfaces (reflections, e.surfaces);
            ASSERT_NE (r, nullptr) << "image of order " << e.order << " missing";
            EXPECT_NEAR (r->distance, e.distance, 1.0e-4);
            EXPECT_NEAR (r->cosSrc, e.cosSrc, 1.0e-5);
            EXPECT_NEAR (r->cosMic, e.cosMic, 1.0e-5);
            EXPECT_EQ (r->order, e.order);
        }
    }
}

TEST (ImageSourceModel, DistancesAreReciprocalWhenSourceAndCapsuleSwap)
{
    for (unsigned seed : shoeboxSeeds)
    {
        SCOPED_TRACE (testing::Message() << "seed " << seed);
        const auto k = drawShoeboxCase (seed);
        RoomModel room;
        makeShoebox (room, k.size[0], k.size[1], k.size[2]);
        const auto forward = modelReflections (room, toVector (k.source), toVector (k.sourceDir),
                                               toVector (k.capsule), toVector (k.capsuleDir));
        // The directions are swapped along with the positions, so each one stays with its point.
        const auto backward = modelReflections (room, toVector (k.capsule), toVector (k.capsuleDir),
                                                toVector (k.source), toVector (k.sourceDir));
        ASSERT_EQ (forward.size(), backward.size());

        for (const auto& r : forward)
        {
            // The path walked backwards meets the same walls in the reverse order.
            std::vector<int> reversed (r.surfaces, r.surfaces + r.order);
            std::reverse (reversed.begin(), reversed.end());
            const auto* back = findBySurfaces (backward, reversed);
            ASSERT_NE (back, nullptr);
            EXPECT_NEAR (back->distance, r.distance, 1.0e-4);
        }
    }
}

// The capsule's images depend on the room and the capsule, so they stay where they are while the
// source moves. By the triangle inequality the distance to a fixed point then changes by no more
// than the length of the step.
TEST (ImageSourceModel, MovingTheSourceByEChangesEveryDistanceByAtMostE)
{
    const double steps[] = { 0.01, 0.1, 0.5 };
    for (unsigned seed : shoeboxSeeds)
    {
        const auto k = drawShoeboxCase (seed);
        RoomModel room;
        makeShoebox (room, k.size[0], k.size[1], k.size[2]);
        // The offset gives the step directions a different random sequence from the one that drew
        // the case.
        std::mt19937 rng (seed + 17u);
        for (double e : steps)
        {
            SCOPED_TRACE (testing::Message() << "seed " << seed << " step " << e);
            const auto direction = randomUnit (rng);
            Point moved = k.source;
            for (int a = 0; a < 3; ++a)
                moved.v[a] += direction.v[a] * e;

            const auto before = modelReflections (room, toVector (k.source), toVector (k.sourceDir),
                                                  toVector (k.capsule), toVector (k.capsuleDir));
            const auto after = modelReflections (room, toVector (moved), toVector (k.sourceDir),
                                                 toVector (k.capsule), toVector (k.capsuleDir));
            int compared = 0;
            for (const auto& r : before)
            {
                const auto* other = findBySurfaces (after, std::vector<int> (r.surfaces, r.surfaces + r.order));
                // The source may start as little as 0.3 m from a wall, so a 0.5 m step can carry
                // it out of the room, and any step can swap two crossings. Such a path has no
                // partner and says nothing about distances.
                if (other == nullptr)
                    continue;
                ++compared;
                EXPECT_LE (std::abs (other->distance - r.distance), e + 1.0e-4);
            }
            // Skipped paths would let the test pass with almost nothing compared, so at least 20
            // of the 25 have to find their partner.
            EXPECT_GE (compared, 20);
        }
    }
}

// Mirroring a first-order room across the wall that made it gives back the original room, so each
// has five children instead of six: 1 + 6 + 6 x 5 = 37.
TEST (ImageSourceModel, ShoeboxTreeKeepsThirtySevenNodesAndCullsTheSixMirrorsBack)
{
    RoomModel room;
    makeShoebox (room, 10.0, 8.0, 5.0);
    int nodeCount = 0;
    auto root = buildImageTree (room, 2, nodeCount);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (nodeCount, 1 + 6 + 30);

    for (int i = 0; i < 6; ++i)
    {
        // Children are indexed by surface number. A culled mirror leaves a null slot and does not
        // shift the ones after it, which is what the test i == j relies on.
        const auto* first = root->getChild (i);
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first->getImage().pathLength, 1);
        for (int j = 0; j < 6; ++j)
        {
            SCOPED_TRACE (testing::Message() << "path " << i << ", " << j);
            const auto* second = first->getChild (j);
            EXPECT_EQ (second == nullptr, i == j);
            if (second != nullptr)
            {
                EXPECT_EQ (second->getImage().path[0], i);
                EXPECT_EQ (second->getImage().path[1], j);
                EXPECT_EQ (second->getChild (0), nullptr);
            }
        }
    }

    int visited = 0, previousOrder = 0;
    ImageTreeIterator walk (*root, 2);
    // next() is called before the first getCurrent(). The walk leaves out the root, hence
    // nodeCount - 1 visits, 36 for this box.
    while (walk.next())
    {
        ++visited;
        EXPECT_GE (walk.getCurrent()->getImage().pathLength, 1);
        // After the loop this holds the order of the last node visited, which has to be 2 for a
        // walk that reached the second order.
        previousOrder = walk.getCurrent()->getImage().pathLength;
    }
    EXPECT_EQ (visited, nodeCount - 1);
    EXPECT_EQ (previousOrder, 2);

    // A walk limited to depth 1 sees the first-order rooms only.
    int firstOrder = 0;
    ImageTreeIterator shallow (*root, 1);
    while (shallow.next())
    {
        EXPECT_EQ (shallow.getCurrent()->getImage().pathLength, 1);
        // With one step per node this also fixes the order of the walk: the first-order rooms come
        // by ascending surface number.
        EXPECT_EQ (shallow.getCurrent()->getImage().path[0], firstOrder);
        ++firstOrder;
    }
    EXPECT_EQ (firstOrder, 6);
}

TEST (ImageSourceModel, CapsuleRowsStartWithOrderZeroThenAllFirstThenAllSecondOrder)
{
    for (const auto code : { fourCharCode ("CoHA"), fourCharCode ("Chur"), fourCharCode ("ScSA"), fourCharCode ("CoHB") })
    {
        const auto& tmvRoom = getRoom (code);
        SCOPED_TRACE (tmvRoom.getName());
        RoomModel model;
        tmvRoom.createRoomModel (model);
        int nodeCount = 0;
        auto root = buildImageTree (model, 2, nodeCount);

        juce::Array<MirroredCapsule> capsules;
        for (int i = 0; i < 3; ++i)
        {
            MirroredCapsule c;
            // The capsules differ in x (-1, 0 and 1), so the check of column 0 below would notice
            // rows in the wrong order.
            c.position = { -1.0f + (float) i, -2.0f, 2.5f };
            c.direction = { 0.0f, 1.0f, 0.0f };
            capsules.add (c);
        }
        MirroredCapsuleGrid grid;
        fillMirroredCapsuleGrid (*root, nodeCount, 2, capsules, grid);
        ASSERT_EQ (grid.getNumRows(), 3);
        EXPECT_EQ (grid.getNumColumns(), nodeCount);
        // The size of a tree with nothing culled. For a box it would be 1 + 6 + 36 = 43, against
        // the 37 nodes it really has.
        EXPECT_LE (nodeCount, 1 + model.surfaceCount() + model.surfaceCount() * model.surfaceCount());

        for (int r = 0; r < 3; ++r)
        {
            const auto& row = grid.getRow (r);
            ASSERT_EQ ((int) row.size(), nodeCount);
            EXPECT_EQ (row[0].order, 0);
            EXPECT_FLOAT_EQ (row[0].position.x, capsules[r].position.x);
            int firstOrder = 0;
            for (std::size_t i = 1; i < row.size(); ++i)
            {
                EXPECT_GE (row[i].order, 1);
                // Orders that never fall from one column to the next mean that the first-order
                // entries form one unbroken run right after column 0.
                EXPECT_GE (row[i].order, row[i - 1].order) << "column " << i;
                firstOrder += row[i].order == 1 ? 1 : 0;
                // Mirrorings keep lengths, so the image's direction stays a unit vector.
                const auto d = row[i].direction;
                EXPECT_NEAR (d.x * d.x + d.y * d.y + d.z * d.z, 1.0, 1.0e-5);
            }
            // Culling must not touch the first order: each surface has its own entry, whether or
            // not its reflection can be heard.
            EXPECT_EQ (firstOrder, model.surfaceCount());
        }
    }
}

TEST (ImageSourceModel, FreeFieldGivesTheDirectSoundOnly)
{
    RoomModel model;
    getRoom (fourCharCode ("FrFi")).createRoomModel (model);
    // The points lie 5 m apart in y and 1 m in z, so the one entry expected is the direct path of
    // sqrt (26), about 5.1 m.
    const auto reflections = modelReflections (model, { 0, 2, 1.5f }, { 0, -1, 0 }, { 0, -3, 2.5f }, { 0, 1, 0 });
    ASSERT_EQ (reflections.size(), 1);
    EXPECT_EQ (reflections[0].order, 0);
    EXPECT_NEAR (reflections[0].distance, std::sqrt (25.0 + 1.0), 1.0e-5);
}

TEST (ImageSourceModel, DirectSoundIsPresentEvenWithTheSpeakerOutsideTheRoom)
{
    RoomModel room;
    makeShoebox (room, 10.0, 10.0, 5.0);
    // The straight path from x = -5 to x = 5 passes through the wall x = 0 half way. Walls must
    // not block order 0, or a speaker set up outside the outline would fall silent.
    const auto reflections = modelReflections (room, { -5, 5, 2 }, { 1, 0, 0 }, { 5, 5, 2 }, { -1, 0, 0 });
    // The number of reflections is left open; the assertion protects the access to index 0 below.
    ASSERT_GE (reflections.size(), 1);
    EXPECT_EQ (reflections[0].order, 0);
    EXPECT_NEAR (reflections[0].distance, 10.0, 1.0e-5);
    EXPECT_NEAR (reflections[0].cosSrc, 1.0, 1.0e-6);
    EXPECT_NEAR (reflections[0].cosMic, 1.0, 1.0e-6);
}

TEST (ImageSourceModel, SecondReflectionCloserThanOneCentimetreToTheFirstIsDropped)
{
    // Source (1, 1, 5) and capsule (1 + dx, 1, 5) in a 10 m cube: the image through the walls
    // x = 0 and y = 0 is reached across the vertical edge at the origin. The crossings lie
    // |v| (1/2 - 1/(2 + dx)) apart along the ray.
    struct Case
    {
        double dx;
        bool present;
    };
    // For dx = 0.002 the crossings are about 0.0014 m apart, for dx = 0.1 about 0.069 m, so the
    // rows lie clearly on either side of the 0.01 m limit.
    const Case cases[] = { { 0.002, false }, { 0.005, false }, { 0.1, true }, { 0.4, true } };
    RoomModel room;
    makeShoebox (room, 10.0, 10.0, 10.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "dx " << c.dx);
        const double length = std::sqrt ((2 + c.dx) * (2 + c.dx) + 4.0);
        const double gap = length * (0.5 - 1.0 / (2 + c.dx));
        // Holds the table against the formula first, so that a mistaken row is not blamed on the
        // model.
        EXPECT_EQ (gap >= 0.01, c.present);

        const auto reflections = modelReflections (room, { 1, 1, 5 }, { 0, 1, 0 }, { (float) (1 + c.dx), 1, 5 }, { 0, 1, 0 });
        // Along the line x = 0 comes at the fraction 1 / (2 + dx), y = 0 at 1 / 2: x = 0 is met first.
        const auto* corner = findBySurfaces (reflections, { 0, 2 });
        EXPECT_EQ (corner != nullptr, c.present);
        EXPECT_EQ (findBySurfaces (reflections, { 2, 0 }), nullptr);
        if (corner != nullptr)
        {
            EXPECT_NEAR (corner->distance, length, 1.0e-4);
        }
        // The spacing rule concerns the pair alone: the single reflection of each wall stays,
        // however close the two crossings are.
        ASSERT_NE (findBySurfaces (reflections, { 0 }), nullptr);
        ASSERT_NE (findBySurfaces (reflections, { 2 }), nullptr);
    }
}

TEST (ImageSourceModel, ConcertHallAFirstOrderFloorReflection)
{
    // The floor (surface 5) lies at z = -1.748 m, so the image of z is -3.496 - z.
    struct Case
    {
        Vector3 source, capsule;
    };
    const Case cases[] = {
        { { 0.0f, 3.0f, 1.5f }, { 0.0f, -3.0f, 2.5f } },
        { { -4.0f, 8.0f, 1.2f }, { 1.0f, -2.0f, 3.0f } },
        { { 6.0f, 0.0f, 0.5f }, { -6.0f, 1.0f, 4.0f } },
    };
    RoomModel model;
    getRoom (fourCharCode ("CoHA")).createRoomModel (model);
    for (const auto& c : cases)
    {
        const Vector3 sourceDir { 0, -1, 0 }, capsuleDir { 0, 0.6f, 0.8f };
        const auto reflections = modelReflections (model, c.source, sourceDir, c.capsule, capsuleDir);
        const double dx = c.capsule.x - c.source.x, dy = c.capsule.y - c.source.y;
        // In the first case dz = (-3.496 - 2.5) - 1.5 = -7.496 and dy = -6, which makes the path
        // about 9.60 m long.
        const double dz = (-3.496 - c.capsule.z) - c.source.z;
        const double length = std::sqrt (dx * dx + dy * dy + dz * dz);

        const auto* floor = findBySurfaces (reflections, { 5 });
        ASSERT_NE (floor, nullptr);
        EXPECT_NEAR (floor->distance, length, 1.0e-4);
        // The source direction (0, -1, 0) leaves just -dy of the scalar product: 6 / 9.60, about
        // 0.625 in the first case.
        EXPECT_NEAR (floor->cosSrc, -dy / length, 1.0e-5);
        // The image's direction has its vertical part reversed: (0, 0.6, -0.8).
        EXPECT_NEAR (floor->cosMic, -(dy * 0.6 - dz * 0.8) / length, 1.0e-5);

        const double direct = std::sqrt (dx * dx + dy * dy + std::pow (c.capsule.z - c.source.z, 2.0));
        EXPECT_EQ (reflections[0].order, 0);
        EXPECT_NEAR (reflections[0].distance, direct, 1.0e-5);
    }
}

TEST (ImageSourceModel, ChurchFloorReflectionOnlyWhereTheSixteenVertexFloorLies)
{
    // The floor (surface 17, 16 vertices, a cross) lies at z = -0.625 m. Its east transept spans
    // x up to 12.2 m for y in (-2.9, 5.0); south of it the nave ends near x = 7.5 m.
    struct Case
    {
        Vector3 source, capsule;
        bool present;
    };
    // The path meets the floor at the fraction given by the two heights above it. In the last row
    // both are 1.625 m, so the point is half way, at (8, -5); in the first it is 1.625 / 4.25,
    // about 0.38 of the way.
    const Case cases[] = {
        { { 10.0f, 0.0f, 1.0f }, { 9.0f, 2.0f, 2.0f }, true },   // hits the transept at (9.6, 0.8)
        { { 0.0f, -10.0f, 1.0f }, { 2.0f, -14.0f, 1.5f }, true }, // in the nave
        { { 10.0f, 0.0f, 1.0f }, { 6.0f, -10.0f, 1.0f }, false }, // (8, -5) is outside the floor
    };
    RoomModel model;
    getRoom (fourCharCode ("Chur")).createRoomModel (model);
    // The index 17 used below stands for the floor just as long as the room keeps this layout, so
    // the test stops here if the layout changes.
    ASSERT_EQ (model.surfaceCount(), 18);
    ASSERT_EQ (model.surface (17).vertexCount(), 16);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "source x " << c.source.x << " capsule y " << c.capsule.y);
        const auto reflections = modelReflections (model, c.source, { 0, 1, 0 }, c.capsule, { 0, -1, 0 });
        const auto* floor = findBySurfaces (reflections, { 17 });
        EXPECT_EQ (floor != nullptr, c.present);
        if (floor != nullptr)
        {
            const double dx = c.capsule.x - c.source.x, dy = c.capsule.y - c.source.y;
            // The image of z across the floor is 2 x (-0.625) - z, that is -1.25 - z.
            const double dz = (-1.25 - c.capsule.z) - c.source.z;
            EXPECT_NEAR (floor->distance, std::sqrt (dx * dx + dy * dy + dz * dz), 1.0e-4);
        }
        EXPECT_EQ (reflections[0].order, 0);
    }
}
