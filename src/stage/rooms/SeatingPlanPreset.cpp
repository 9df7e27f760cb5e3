/*
 * Draws the floor areas of the seating plans as paths and picks a plan by its id.
 * fillSeatingPlanAreas looks the plan up, asks the room whether it accepts it and has the plan
 * replace the caller's list, or empties that list. The plans build their outlines from a few shape
 * helpers, then turn, shrink or shift them with affine transforms. A plan's id appears in its
 * getId and in the switch of getSeatingPlanPreset, and the two have to agree.
 */
#include "stage/rooms/SeatingPlanPreset.h"

#include "stage/rooms/TmvRoom.h"

namespace tmv
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Every length below is in m of the stage frame.

/** A rectangle with 0.2 m rounded corners whose corner of smallest x and y is (x, y). */
juce::Path box (float x, float y, float w, float h)
{
    juce::Path path;
    path.addRoundedRectangle (x, y, w, h, 0.2f, 0.2f, true, true, true, true);
    return path;
}

/** The half-ring on the positive-y side of the origin, as four quarter-pi sectors of the ellipse
    of radii w/2 and h/2; inner is the proportion of the hole. */
juce::Path fan (float w, float h, float inner)
{
    juce::Path path;
    for (int sector = 0; sector < 4; ++sector)
    {
        // Angles run clockwise from the top with y down: half pi points along +x, pi along +y and
        // 1.5 pi along -x, which puts the ring at positive y.
        const auto from = pi * (0.5f + 0.25f * (float) sector);
        path.addPieSegment (-w * 0.5f, -h * 0.5f, w, h, from, from + pi * 0.25f, inner);
    }
    return path;
}

juce::Path transformed (juce::Path path, const juce::AffineTransform& transform)
{
    path.applyTransform (transform);
    return path;
}

juce::AffineTransform rot (float angle)
{
    // Turns about the origin, not the shape's centre, so a positive angle swings a shape at
    // positive y towards negative x.
    return juce::AffineTransform::rotation (angle);
}

/** x' = s x, y' = s y + ty. */
juce::AffineTransform scaledAndRaised (float s, float ty)
{
    return juce::AffineTransform (s, 0.0f, 0.0f, 0.0f, s, ty);
}

/** Two sectors of the circle of radius 16 about (0, centreY), 0.85 pi to pi and pi to 1.15 pi. */
juce::Path choirArc (float centreY, float inner)
{
    juce::Path path;
    // sin (0.85 pi) is 0.454, so the arc reaches 7.26 m to either side; with centreY at -7 its
    // outer edge peaks at y = 9.
    path.addPieSegment (-16.0f, centreY - 16.0f, 32.0f, 32.0f, 0.85f * pi, pi, inner);
    path.addPieSegment (-16.0f, centreY - 16.0f, 32.0f, 32.0f, pi, 1.15f * pi, inner);
    return path;
}

/** The rhythm section's outline, in its own drawing units (y down). */
juce::Path rhythmSectionOutline()
{
    juce::Path path;
    path.startNewSubPath (0.0f, 300.0f);
    path.lineTo (0.0f, 150.0f);
    path.cubicTo (240.360f, 150.246f, 233.343f, 150.297f, 240.360f, 150.246f);
    path.cubicTo (274.068f, 150.000f, 268.307f, 179.725f, 268.307f, 179.725f);
    path.lineTo (267.057f, 220.525f);
    path.cubicTo (267.057f, 220.525f, 267.627f, 242.989f, 237.967f, 245.068f);
    path.cubicTo (224.476f, 246.013f, 153.150f, 250.639f, 140.494f, 255.899f);
    path.cubicTo (109.560f, 268.757f, 110.531f, 300.000f, 91.036f, 300.000f);
    path.cubicTo (78.401f, 300.000f, 0.000f, 300.000f, 0.000f, 300.000f);
    path.closeSubPath();
    return path;
}

/** Mirrored in y, then fitted to x from -6 to -3.5 and y from 0.5 to 2.1, control points included. */
juce::Path rhythmSectionArea()
{
    auto path = transformed (rhythmSectionOutline(), juce::AffineTransform::scale (1.0f, -1.0f));
    const auto bounds = path.getBounds();
    // Moved to the origin first, so that scaling leaves the corner in place, and only then to its
    // position. The bounds are 274.068 by 150, so the two axes scale differently; the drawing's y
    // of 300 lands at 0.5 and its 150 at 2.1.
    path.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                             .scaled (2.5f / bounds.getWidth(), 1.6f / bounds.getHeight())
                             .translated (-6.0f, 0.5f));
    return path;
}

const TmvSeatingPlans::None none;
const TmvSeatingPlans::LargeOrchestra largeOrchestra;
const TmvSeatingPlans::MediumOrchestra mediumOrchestra;
const TmvSeatingPlans::SmallOrchestra smallOrchestra;
const TmvSeatingPlans::OrchestraChoir orchestraChoir;
const TmvSeatingPlans::Choir choir;
const TmvSeatingPlans::BigBand bigBand;
} // namespace

void addSeatingPlanArea (juce::Array<SeatingPlanArea>& areas, const juce::Path& outline)
{
    SeatingPlanArea area;
    area.outline = outline;
    areas.add (area);
}

void fillSeatingPlanAreas (juce::Array<SeatingPlanArea>& areas, const TmvRoom& room, int seatingPlanId)
{
    const auto& plan = getSeatingPlanPreset (seatingPlanId);
    // A refused plan empties the list, so that no areas of an earlier plan remain. An unknown id
    // ends up empty as well, through None.
    if (room.acceptsSeatingPlan (plan))
        plan.fillAreas (areas);
    else
        areas.clear();
}

const SeatingPlanPreset& getSeatingPlanPreset (int id) noexcept
{
    switch (id)
    {
        case 1: return largeOrchestra;
        case 2: return mediumOrchestra;
        case 3: return smallOrchestra;
        case 4: return orchestraChoir;
        case 5: return choir;
        case 6: return bigBand;
        default: return none;
    }
}

juce::Array<const SeatingPlanPreset*> getAllSeatingPlanPresets()
{
    juce::Array<const SeatingPlanPreset*> plans;
    plans.ensureStorageAllocated (8);
    // A plan's position in the array equals its id. A new plan needs this bound raised as well as
    // a case in the switch.
    for (int id = 0; id <= 6; ++id)
        plans.add (&getSeatingPlanPreset (id));
    return plans;
}

namespace TmvSeatingPlans
{
std::int32_t None::getId() const noexcept { return 0; }
juce::String None::getName() const { return "None"; }

void None::fillAreas (juce::Array<SeatingPlanArea>& areas) const
{
    areas.clear();
}

std::int32_t LargeOrchestra::getId() const noexcept { return 1; }
juce::String LargeOrchestra::getName() const { return "Orchestra Large"; }

void LargeOrchestra::fillAreas (juce::Array<SeatingPlanArea>& areas) const
{
    areas.clear();
    // One ninth of the 9 m half-width makes a hole reaching 1 m to either side, as in the other
    // fans. The outer edge ends at y = 6, 0.2 m before the next box.
    addSeatingPlanArea (areas, fan (18.0f, 12.0f, 1.0f / 9.0f));
    addSeatingPlanArea (areas, box (-3.0f, 6.2f, 6.0f, 2.5f));
    addSeatingPlanArea (areas, box (-5.0f, 8.9f, 10.0f, 3.0f));
    // The turn of -30.6 degrees takes the corner (0, 7.8) to about (3.97, 6.71), on the positive-x
    // side; the box after it turns the other way.
    addSeatingPlanArea (areas, transformed (box (0.0f, 7.8f, 4.0f, 2.5f), rot (-0.17f * pi)));
    addSeatingPlanArea (areas, transformed (box (-5.0f, 8.0f, 6.0f, 2.0f), rot (pi / 5.0f)));
}

std::int32_t MediumOrchestra::getId() const noexcept { return 2; }
juce::String MediumOrchestra::getName() const { return "Orchestra Medium"; }

void MediumOrchestra::fillAreas (juce::Array<SeatingPlanArea>& areas) const
{
    // A y of 7 becomes 0.86 x 7 - 0.7 = 5.32, just beyond the fan's outer edge at 5.2.
    const auto shrink = scaledAndRaised (0.86f, -0.7f);
    areas.clear();
    addSeatingPlanArea (areas, fan (15.0f, 10.4f, 2.0f / 15.0f));
    addSeatingPlanArea (areas, transformed (box (-3.0f, 7.0f, 6.0f, 2.5f), shrink));
    addSeatingPlanArea (areas, transformed (box (-5.0f, 9.7f, 10.0f, 3.0f), shrink));
    // Rotation comes first: shrink also shifts in y, and a later rotation would turn that shift
    // sideways.
    addSeatingPlanArea (areas, transformed (box (0.0f, 7.8f, 4.0f, 2.5f), rot (-0.17f * pi).followedBy (shrink)));
    addSeatingPlanArea (areas, transformed (box (-5.0f, 8.0f, 6.0f, 2.0f), rot (pi / 5.0f).followedBy (shrink)));
}

std::int32_t SmallOrchestra::getId() const noexcept { return 3; }
juce::String SmallOrchestra::getName() const { return "Chamber Orchestra"; }

void SmallOrchestra::fillAreas (juce::Array<SeatingPlanArea>& areas) const
{
    areas.clear();
    addSeatingPlanArea (areas, fan (11.0f, 8.0f, 1.0f / 5.5f));
    addSeatingPlanArea (areas, box (-2.0f, 4.2f, 4.0f, 1.5f));
    addSeatingPlanArea (areas, transformed (box (0.0f, 5.0f, 2.5f, 1.5f), rot (-0.17f * pi)));
    // Equal size and opposite angle make this the mirror image of the box before it about x = 0.
    addSeatingPlanArea (areas, transformed (box (-2.5f, 5.0f, 2.5f, 1.5f), rot (0.17f * pi)));
}

std::int32_t OrchestraChoir::getId() const noexcept { return 4; }
juce::String OrchestraChoir::getName() const { return "Orchestra + Choir"; }

void OrchestraChoir::fillAreas (juce::Array<SeatingPlanArea>& areas) const
{
    areas.clear();
    addSeatingPlanArea (areas, fan (18.0f, 12.0f, 1.0f / 9.0f));
    addSeatingPlanArea (areas, box (-3.0f, 6.2f, 6.0f, 2.5f));
    // Ends at y = 10.9, which leaves 0.2 m before the last box starts at 11.1.
    addSeatingPlanArea (areas, box (-6.0f, 8.9f, 12.0f, 2.0f));
    addSeatingPlanArea (areas, transformed (box (0.0f, 7.8f, 4.0f, 2.5f), rot (-0.17f * pi)));
    addSeatingPlanArea (areas, transformed (box (-5.0f, 8.0f, 6.0f, 2.0f), rot (pi / 5.0f)));
    addSeatingPlanArea (areas, box (-8.0f, 11.1f, 16.0f, 3.0f));
}

std::int32_t Choir::getId() const noexcept { return 5; }
juce::String Choir::getName() const { return "Choir"; }

void Choir::fillAreas (juce::Array<SeatingPlanArea>& areas) const
{
    areas.clear();
    addSeatingPlanArea (areas, choirArc (-7.0f, 0.84f));
    // At x = 0 this row's inner edge lies at 1.18 x (-7.2 + 0.85 x 16) + 1.656 = 9.21, just behind
    // the first row's outer edge at 9.
    addSeatingPlanArea (areas, transformed (choirArc (-7.2f, 0.85f), scaledAndRaised (1.18f, 1.656f)));
}

std::int32_t BigBand::getId() const noexcept { return 6; }
juce::String BigBand::getName() const { return "Big Band"; }

void BigBand::fillAreas (juce::Array<SeatingPlanArea>& areas) const
{
    // Collected in one path so that the three rows count as a single area; 1.5 m deep and 1.6 m
    // apart, they leave gaps of 0.1 m.
    juce::Path hornRows;
    hornRows.addPath (box (-1.0f, 0.0f, 6.0f, 1.5f));
    hornRows.addPath (box (-1.0f, 1.6f, 6.0f, 1.5f));
    hornRows.addPath (box (-1.0f, 3.2f, 6.0f, 1.5f));

    areas.clear();
    addSeatingPlanArea (areas, hornRows);
    // Starts 0.4 m beyond the rhythm section, which ends at y = 2.1, and shares its left edge at x
    // = -6.
    addSeatingPlanArea (areas, box (-6.0f, 2.5f, 4.5f, 2.0f));
    addSeatingPlanArea (areas, rhythmSectionArea());
}
} // namespace TmvSeatingPlans
} // namespace tmv
