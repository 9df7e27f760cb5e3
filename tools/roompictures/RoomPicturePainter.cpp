/*
 * Paints a room seen from above, as a full-size picture or a small thumbnail, from the surfaces of
 * its model and its stage size. planOf reduces the surfaces to floor polygons and wall segments in
 * stage metres; a transform then takes them to pixels, with the depth axis turned to run up the
 * picture. The full picture is built in layers, from floor texture to wall strokes, and later
 * layers cover earlier ones, so their order matters. Textures come from a hash of position and
 * room id, with no state kept between calls. Paths in metres and in pixels have the same type, so
 * a caller must hand each helper the kind it expects.
 */
#include "RoomPicturePainter.h"

#include "stage/geometry/RoomModel.h"
#include "state/ParameterDescriptor.h"

#include <cmath>
#include <cstdint>

namespace tmv::roompictures
{
namespace
{
/** A fixed integer hash: the same texture on every run and machine. */
std::uint32_t hash (std::uint32_t a, std::uint32_t b = 0x9e3779b9u)
{
    // Unsigned products wrap modulo 2^32, which is well defined and the same everywhere. A
    // multiplication carries changes upwards only, so the shifts fold the high bits back into the
    // low ones that the callers use.
    auto h = a * 0x85ebca6bu ^ (b + 0x7f4a7c15u) * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

/** In [-1, 1]. */
float signedUnit (std::uint32_t h)
{
    // Uses the low 16 bits: 0 gives -1 and 65535 gives 65535 / 32767.5 - 1 = 1.
    return (float) (h & 0xffffu) / 32767.5f - 1.0f;
}

// A room seen from above, in stage metres with y growing into the depth of the stage. The walls
// are held twice: as a path for stroking and measuring distances, and as single lines for placing
// panels.
struct PlanGeometry
{
    juce::Path levelFloor;  // level floor polygons, stage m
    juce::Path raisedFloor; // sloping floor polygons (raked seating)
    juce::Path walls;       // one open sub-path per wall, at floor level
    juce::Array<juce::Line<float>> wallLines;
    // Runs parallel to wallLines: entry i belongs to line i, and planOf adds to both together.
    // Unit length, so multiples of it are metres.
    juce::Array<juce::Point<float>> wallNormals; // into the room, in the plane
};

// A rectangle brings its stored normal; anything else is cast to Polygon without a check, so a
// further kind of surface needs its own branch before the cast.
Vector3 unitNormal (const Surface& surface)
{
    if (auto* rectangle = dynamic_cast<const Rectangle3d*> (&surface))
        return rectangle->normal;
    return Vector3::normalised (static_cast<const Polygon&> (surface).unnormalisedNormal());
}

/** Floors face up; walls are near vertical and seen from above as the segment between their two
    farthest vertices; ceilings are not drawn. */
PlanGeometry planOf (const TmvRoom& room)
{
    RoomModel model;
    room.createRoomModel (model);

    PlanGeometry plan;
    for (int i = 0; i < model.surfaceCount(); ++i)
    {
        const auto& surface = model.surface (i);
        const auto n = unitNormal (surface);
        const auto count = surface.vertexCount();

        // n.z is the cosine of the tilt. Above 0.7 the surface leans less than about 45 degrees
        // and counts as floor; above 0.999, within about 2.6 degrees, it counts as level. Ceilings
        // face down with a negative z and match neither branch, as do steep slopes between the two
        // limits.
        if (n.z > 0.7f)
        {
            auto& target = n.z > 0.999f ? plan.levelFloor : plan.raisedFloor;
            for (int v = 0; v < count; ++v)
            {
                const auto p = surface.vertex (v);
                if (v == 0)
                    target.startNewSubPath (p.x, p.y);
                else
                    target.lineTo (p.x, p.y);
            }
            target.closeSubPath();
        }
        else if (std::abs (n.z) < 0.3f)
        {
            Vector3 a, b;
            // Starts below zero so that the first pair is taken even if its points coincide in the
            // plan.
            float longest = -1.0f;
            for (int u = 0; u < count; ++u)
                for (int v = u + 1; v < count; ++v)
                {
                    const auto p = surface.vertex (u);
                    const auto q = surface.vertex (v);
                    // Height is left out, so upper and lower corners coincide. For a wall 6 m
                    // long, the first pair along it gives 36; the diagonal gives 36 too and
                    // doesn't replace it. Squares are enough for comparing.
                    const auto d = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
                    if (d > longest)
                    {
                        longest = d;
                        a = p;
                        b = q;
                    }
                }
            plan.walls.startNewSubPath (a.x, a.y);
            plan.walls.lineTo (b.x, b.y);
            plan.wallLines.add ({ a.x, a.y, b.x, b.y });
            // Rescales the horizontal part of the normal, so a leaning wall still gives unit
            // length. With abs (n.z) below 0.3 that part is at least about 0.95 long, so the
            // division can't meet zero.
            plan.wallNormals.add (juce::Point<float> (n.x, n.y) / std::hypot (n.x, n.y));
        }
    }
    return plan;
}

// Changes the brightness by a fraction of itself: -0.28 takes a channel of 100 to 72. Results are
// held to 0 to 255, and the colour returned is opaque.
juce::Colour shade (juce::Colour base, float amount)
{
    const auto scale = [amount] (juce::uint8 c) { return (juce::uint8) juce::jlimit (0, 255, (int) std::lround ((float) c * (1.0f + amount))); };
    return juce::Colour (scale (base.getRed()), scale (base.getGreen()), scale (base.getBlue()));
}

/** Boards running into the depth of the stage (down the picture's columns): each board has its own
    tone, each column a faint grain, and boards end in staggered joints. Rows repeat, so the PNG
    filters flatten it. */
juce::Image paintBoards (int width, int height, juce::Colour base, int boardPixels, int boardLengthPixels,
                         float toneSpread, std::uint32_t seed)
{
    // Not cleared, since the loops below set every pixel.
    juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int x = 0; x < width; ++x)
    {
        const auto board = (std::uint32_t) (x / boardPixels);
        const auto columnInBoard = x % boardPixels;
        // One offset per board, from 0 to one less than the board length, so joints of
        // neighbouring boards don't line up.
        const auto stagger = (int) (hash (board, seed) % (std::uint32_t) boardLengthPixels);
        const auto grain = 0.035f * signedUnit (hash ((std::uint32_t) x, seed ^ 0x51u));
        // A dark first column is the gap between boards, a slightly dark last column its rounded
        // edge. For 7-pixel boards these are columns 0 and 6.
        const auto edge = columnInBoard == 0 ? -0.28f : (columnInBoard == boardPixels - 1 ? -0.08f : 0.0f);

        for (int y = 0; y < height; ++y)
        {
            // Numbers the piece of board at this row. With a stagger of 30 and a length of 96,
            // rows 0 to 65 are piece 0, and row 66 is the joint that begins piece 1.
            const auto length = (y + stagger) / boardLengthPixels;
            const auto atJoint = (y + stagger) % boardLengthPixels == 0;
            // One tone for the whole piece. The different constants mixed into the seed keep tone,
            // grain and stagger from following each other.
            const auto tone = toneSpread * signedUnit (hash (board * 131u + (std::uint32_t) length, seed ^ 0xa7u));
            const auto amount = tone + grain + edge + (atJoint ? -0.25f : 0.0f);
            pixels.setPixelColour (x, y, shade (base, amount));
        }
    }
    return image;
}

/** Stone slabs in rows, each row shifted by half a slab, each slab its own tone; joints darker. */
juce::Image paintSlabs (int width, int height, juce::Colour base, int slabPixels, float toneSpread, std::uint32_t seed)
{
    juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto row = y / slabPixels;
        // Multiplied before it is halved: odd rows of 27-pixel slabs shift by 13 pixels, even rows
        // by 0.
        const auto shift = (row % 2) * slabPixels / 2;
        for (int x = 0; x < width; ++x)
        {
            const auto column = (x + shift) / slabPixels;
            // The top row and left column of a slab form its joint; where they cross, the
            // darkening applies once.
            const auto atJoint = y % slabPixels == 0 || (x + shift) % slabPixels == 0;
            // The factor keeps slab numbers of different rows apart as long as a row has fewer
            // than 977 columns.
            const auto tone = toneSpread * signedUnit (hash ((std::uint32_t) (row * 977 + column), seed));
            pixels.setPixelColour (x, y, shade (base, tone + (atJoint ? -0.3f : 0.0f)));
        }
    }
    return image;
}

// Draws the texture from the picture's origin and lets the clip cut it, so its pattern stays on
// the pixel grid whatever the shape. The image must cover the clip's area, and clip is in pixels.
void fillWithImage (juce::Graphics& g, const juce::Path& clip, const juce::Image& image)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (clip);
    g.drawImageAt (image, 0, 0);
}

/** Soft darkening inside the floor along every wall, in picture pixels. */
void shadeAlongWalls (juce::Graphics& g, const juce::Path& floor, const juce::Path& walls)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (floor);
    // The strokes lie over each other: next to a wall all four add up to about 31 percent black (1
    // - 0.91^4), and the widest alone reaches 35 pixels in, half its width.
    for (float width : { 70.0f, 46.0f, 30.0f, 18.0f })
    {
        g.setColour (juce::Colours::black.withAlpha (0.09f));
        g.strokePath (walls, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

/** Steps of a sloping floor, one every 0.9 m of depth, in picture pixels. */
void drawSteps (juce::Graphics& g, const juce::Path& raisedFloor, const juce::AffineTransform& toPicture)
{
    if (raisedFloor.isEmpty())
        return;

    juce::Graphics::ScopedSaveState state (g);
    // raisedFloor is still in metres, so the clip needs the transform as well.
    g.reduceClipRegion (raisedFloor, toPicture);
    const auto bounds = raisedFloor.getBounds();
    // In metres the rectangle's bottom is its largest y, the end nearest the stage side. Starting
    // on a whole metre, a floor that ends at -3.5 gets lines at -4, -4.9, -5.8 and so on.
    for (auto y = std::floor (bounds.getBottom()); y > bounds.getY(); y -= 0.9f)
    {
        // The transform mirrors y but not x, so b.x - a.x stays positive.
        auto a = juce::Point<float> (bounds.getX(), y).transformedBy (toPicture);
        auto b = juce::Point<float> (bounds.getRight(), y).transformedBy (toPicture);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRect (juce::Rectangle<float> (a.x, a.y, b.x - a.x, 3.0f));
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        // A faint light line just below the dark one on screen makes the edge look raised.
        g.fillRect (juce::Rectangle<float> (a.x, a.y + 3.0f, b.x - a.x, 1.0f));
    }
}

// Strokes the same line four times, narrower and lighter each time, so the earlier ones remain as
// rims: at scale 1 a dark edge of 2 pixels, then 3 pixels of grey on either side. The walls are in
// pixels.
void drawWalls (juce::Graphics& g, const juce::Path& walls, float scale)
{
    const auto stroke = [&] (float width, juce::Colour colour) {
        g.setColour (colour);
        g.strokePath (walls, juce::PathStrokeType (width * scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    stroke (17.0f, juce::Colour (0xff050607));
    stroke (13.0f, juce::Colour (0xff5f646c));
    stroke (7.0f, juce::Colour (0xff80868f));
    stroke (1.6f, juce::Colour (0xffc9ced6));
}

// In stage metres, centred on x = 0. With width 10, depth 8 and front offset 3 it spans x from -5
// to 5 and y from -3 to 5. The front edge is the smaller y and ends up at the bottom once mirrored
// into the picture.
juce::Rectangle<float> stageRectangle (const StageSize& stage)
{
    return { (float) (-stage.width * 0.5), (float) -stage.frontOffset, (float) stage.width, (float) stage.depth };
}

/** Light pooled on the stage, then darker corners. */
void light (juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> stageCentre, float stageRadius)
{
    // Radial: the second point merely sets the radius, 1.4 times stageRadius, where the light has
    // faded to nothing.
    juce::ColourGradient pool (juce::Colours::white.withAlpha (0.10f), stageCentre,
                               juce::Colours::white.withAlpha (0.0f), stageCentre.translated (stageRadius * 1.4f, 0.0f), true);
    g.setGradientFill (pool);
    g.fillRect (area);

    const auto centre = area.getCentre();
    const auto corner = centre.getDistanceFrom (area.getTopLeft());
    juce::ColourGradient vignette (juce::Colours::black.withAlpha (0.0f), centre,
                                   juce::Colours::black.withAlpha (0.6f), centre.translated (corner, 0.0f), true);
    // Without this stop the darkening would begin at the centre. It leaves the inner 55 percent of
    // the radius clear and reaches 60 percent black at the corners, where the gradient ends.
    vignette.addColour (0.55, juce::Colours::black.withAlpha (0.0f));
    g.setGradientFill (vignette);
    g.fillRect (area);
}

/** Each output pixel the mean of a factor x factor block: clean edges for the small thumbnails. */
juce::Image boxDownsampled (const juce::Image& source, int factor)
{
    // Whole division drops pixels that don't fill a block; the thumbnail's size is a multiple of
    // the factor, so nothing is lost there.
    const auto width = source.getWidth() / factor;
    const auto height = source.getHeight() / factor;
    juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
    const auto count = (float) (factor * factor);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Float sums are exact here: at factor 4 a channel adds up to at most 16 x 255 = 4080.
            // The mean can't pass 255, so the rounded value fits a byte.
            float r = 0.0f, gr = 0.0f, b = 0.0f;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                {
                    const auto c = in.getPixelColour (x * factor + dx, y * factor + dy);
                    r += c.getRed();
                    gr += c.getGreen();
                    b += c.getBlue();
                }
            out.setPixelColour (x, y, juce::Colour ((juce::uint8) std::lround (r / count), (juce::uint8) std::lround (gr / count), (juce::uint8) std::lround (b / count)));
        }
    return image;
}

// Decides more than the seating: benches also give a stone floor instead of boards, and none gives
// wall panels.
enum class Audience
{
    none,     // recording rooms
    seats,    // halls: upholstered seats in blocks
    benches   // churches: pews either side of a centre aisle
};

Audience audienceOf (const TmvRoom& room)
{
    // A room id not listed here counts as a recording room, so a new hall or church needs a case
    // of its own to get its seats.
    switch (room.getId())
    {
        case fourCharCode ("Chur"):
        case fourCharCode ("Cath"): return Audience::benches;
        case fourCharCode ("CoHA"):
        case fourCharCode ("CoHB"):
        case fourCharCode ("Oper"):
        case fourCharCode ("Cham"): return Audience::seats;
        default: return Audience::none;
    }
}

/** Whether a rectangle (stage m) lies on the floor at least margin m away from every wall. */
bool fitsOnFloor (const juce::Path& floor, const juce::Path& walls, juce::Rectangle<float> r, float margin)
{
    // Tests the four corners alone, which suits the small rectangles passed in. Being on the floor
    // comes first; the distance to the walls is measured for corners that pass. An empty floor
    // contains no point, so nothing fits on it.
    for (auto corner : { r.getTopLeft(), r.getTopRight(), r.getBottomLeft(), r.getBottomRight() })
    {
        if (! floor.contains (corner))
            return false;
        juce::Point<float> nearest;
        walls.getNearestPoint (corner, nearest);
        if (corner.getDistanceFrom (nearest) < margin)
            return false;
    }
    return true;
}

/** Rows facing the stage from 1.6 m in front of its front edge towards the rear, in stage m. */
void drawAudience (juce::Graphics& g, const TmvRoom& room, const juce::Path& floor, const juce::Path& walls,
                   const juce::AffineTransform& toPicture)
{
    const auto audience = audienceOf (room);
    if (audience == Audience::none)
        return;

    const auto stage = room.getStageSize();
    const auto extents = room.getImageExtents();
    // One metre beyond the lower edge of the picture, so the last row isn't cut short; fitsOnFloor
    // drops what lies off the floor.
    const auto bottom = (float) -extents.frontOffset - 1.0f;
    const auto rowPitch = audience == Audience::seats ? 0.95f : 1.05f;
    const auto left = (float) (-extents.width * 0.5), right = (float) (extents.width * 0.5);

    // y falls away from the stage. A seat or pew reaches from rowY back towards the rear.
    for (auto rowY = (float) -stage.frontOffset - 1.6f; rowY > bottom; rowY -= rowPitch)
    {
        if (audience == Audience::benches)
        {
            for (float side : { -1.0f, 1.0f })
            {
                // A pew from the centre aisle (1.0 m either side) out to 1.2 m from the wall.
                auto inner = 1.0f, outer = 1.0f;
                // Grows the pew outwards in slices of 0.25 m until one doesn't fit, so its length
                // follows slanting walls. On the left the slice is mirrored, from -outer - 0.25 to
                // -outer; right bounds the loop on both sides.
                while (outer < right && fitsOnFloor (floor, walls, { side < 0 ? -outer - 0.25f : outer, rowY - 0.45f, 0.25f, 0.45f }, 1.2f))
                    outer += 0.25f;
                // Drops stubs: a pew needs at least six slices.
                if (outer - inner < 1.5f)
                    continue;
                const auto bench = juce::Rectangle<float> (side < 0 ? -outer : inner, rowY - 0.45f, outer - inner, 0.45f);
                // Mirroring y turns the side towards the stage into the top, so the lighter colour
                // below covers the front 55 percent and the shadow falls behind the pew.
                const auto px = bench.transformedBy (toPicture);
                g.setColour (juce::Colour (0xff3d2e22));
                g.fillRoundedRectangle (px, 2.5f);
                g.setColour (juce::Colour (0xff59432f));
                g.fillRoundedRectangle (px.withTrimmedBottom (px.getHeight() * 0.45f), 2.5f);
                g.setColour (juce::Colours::black.withAlpha (0.5f));
                g.fillRect (px.withTop (px.getBottom()).withHeight (2.0f));
            }
            continue;
        }

        // Blocks of twelve 0.55 m seats between 1.2 m aisles, centred on the stage axis.
        constexpr float seatPitch = 0.55f, aisle = 1.2f;
        // A block is 12 x 0.55 = 6.6 m wide and blocks repeat every 7.8 m: the middle one runs
        // from -3.3 to 3.3, the next starts at 4.5.
        constexpr int perBlock = 12;
        const auto blockWidth = perBlock * seatPitch;
        for (int block = -3; block <= 3; ++block)
        {
            const auto blockLeft = (float) block * (blockWidth + aisle) - 0.5f * blockWidth;
            for (int seat = 0; seat < perBlock; ++seat)
            {
                const auto x = blockLeft + (float) seat * seatPitch;
                const auto r = juce::Rectangle<float> (x + 0.04f, rowY - 0.5f, seatPitch - 0.08f, 0.5f);
                // The cheap side limits come before the floor test. Seats are dropped one by one,
                // so a block narrows along a slanting wall instead of vanishing whole.
                if (r.getX() < left || r.getRight() > right || ! fitsOnFloor (floor, walls, r, 0.9f))
                    continue;
                const auto px = r.transformedBy (toPicture);
                g.setColour (juce::Colour (0xff4a2327));
                g.fillRoundedRectangle (px, 3.0f);
                g.setColour (juce::Colour (0xff5e2f33));
                g.fillRoundedRectangle (px.reduced (2.0f, 0.0f).withTrimmedBottom (px.getHeight() * 0.35f), 2.5f);
                g.setColour (juce::Colour (0xff2c1416));
                g.fillRoundedRectangle (px.withTop (px.getBottom() - px.getHeight() * 0.3f), 2.0f);
            }
        }
    }
}

/** Recording rooms: absorber and diffuser panels along the inside of every wall, in stage m. */
void drawWallPanels (juce::Graphics& g, const TmvRoom& room, const PlanGeometry& plan, const juce::AffineTransform& toPicture)
{
    if (audienceOf (room) != Audience::none)
        return;

    for (int w = 0; w < plan.wallLines.size(); ++w)
    {
        const auto line = plan.wallLines[w];
        const auto inward = plan.wallNormals[w];
        // A unit vector, so lengths along the wall are in metres and one panel is 1 m long.
        const auto along = (line.getEnd() - line.getStart()) / line.getLength();
        // Keeps half a metre free at both ends and gives a panel 1.3 m. A 10 m wall gets floor (9
        // / 1.3) = 6 panels; one shorter than 2.3 m gets none, and a result of zero or less skips
        // the loop.
        const auto panels = (int) std::floor ((line.getLength() - 1.0f) / 1.3f);
        // Centres the row; 0.15 is half the 0.3 m gap between panels. On the 10 m wall the first
        // starts at 1.25 m and the last ends at 8.75 m, leaving 1.25 m at both ends.
        const auto start = 0.5f * (line.getLength() - 1.3f * (float) panels) + 0.15f;

        for (int i = 0; i < panels; ++i)
        {
            // One panel in three, beginning with the second, is deeper and gets the lighter colour
            // below.
            const auto depth = (i % 3 == 1) ? 0.38f : 0.22f; // m from the wall
            const auto a = line.getStart() + along * (start + 1.3f * (float) i) + inward * 0.2f;
            juce::Path panel;
            panel.startNewSubPath (a);
            panel.lineTo (a + along);
            panel.lineTo (a + along + inward * depth);
            panel.lineTo (a + inward * depth);
            panel.closeSubPath();
            panel.applyTransform (toPicture);
            g.setColour (i % 3 == 1 ? juce::Colour (0xff3b4048) : juce::Colour (0xff2e3238));
            g.fillPath (panel);
            g.setColour (juce::Colours::white.withAlpha (0.10f));
            g.strokePath (panel, juce::PathStrokeType (1.0f));
        }
    }
}

const juce::Colour background (0xff0b0c0e);
// Base tones of the floor textures, which the hash varies board by board or slab by slab.
const juce::Colour houseFloor (0xff26272a);
const juce::Colour stoneFloor (0xff2c2c2b);
const juce::Colour stageFloor (0xff4a3a2c);
} // namespace

// Scales first, so the shift is in pixels. With width 20, depth 15 and front offset 10, the stage
// origin lands 10 m from the left and 5 m from the top; y = 5 is the top edge and y = -10 the
// bottom edge.
juce::AffineTransform stageToPicture (const RoomImageExtents& extents)
{
    const auto ppm = (float) pixelsPerMetre;
    return juce::AffineTransform::scale (ppm, -ppm)
        .translated ((float) (extents.width * 0.5) * ppm, (float) (extents.depth - extents.frontOffset) * ppm);
}

// A room called "Free Field" gives FreeField.png. The thumbnail's name starts with the same stem.
juce::String pictureFileName (const TmvRoom& room)
{
    return juce::String (room.getName()).removeCharacters (" ") + ".png";
}

juce::String thumbnailFileName (const TmvRoom& room)
{
    return juce::String (room.getName()).removeCharacters (" ") + "_Thumbnail.png";
}

juce::Image paintRoomPicture (const TmvRoom& room)
{
    const auto extents = room.getImageExtents();
    const auto width = (int) std::lround (extents.width * pixelsPerMetre);
    const auto height = (int) std::lround (extents.depth * pixelsPerMetre);
    const auto toPicture = stageToPicture (extents);
    // Gives each room id its own pattern, repeated on every run.
    const auto seed = (std::uint32_t) room.getId();

    const auto plan = planOf (room);
    // The transformed paths are copies: plan stays in metres, which drawSteps, drawAudience and
    // drawWallPanels need.
    auto floor = plan.levelFloor;
    floor.addPath (plan.raisedFloor);
    floor.applyTransform (toPicture);
    auto raised = plan.raisedFloor;
    raised.applyTransform (toPicture);
    auto walls = plan.walls;
    walls.applyTransform (toPicture);

    const auto stage = room.getStageSize();
    const auto stageArea = stageRectangle (stage).transformedBy (toPicture);
    juce::Path stagePath;
    stagePath.addRectangle (stageArea);

    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const auto all = image.getBounds().toFloat();
    g.fillAll (background);

    fillWithImage (g, floor, audienceOf (room) == Audience::benches ? paintSlabs (width, height, stoneFloor, 27, 0.06f, seed) : paintBoards (width, height, houseFloor, 7, 96, 0.04f, seed));
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (raised);
        // Darkens the texture already laid, so the slope stands out from the level floor before
        // its steps are drawn.
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillAll();
    }
    drawSteps (g, plan.raisedFloor, toPicture);
    {
        // Built again in metres, since floor has been transformed by now and the seats are tested
        // in metres.
        auto floorInStage = plan.levelFloor;
        floorInStage.addPath (plan.raisedFloor);
        drawAudience (g, room, floorInStage, plan.walls, toPicture);
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        // Clips narrow within a scope: the shadow is drawn while the whole floor is open, and the
        // clip to the stage follows. The other way round would hide the part of the shadow in
        // front of the platform. A stage reaching past the floor is cut off.
        g.reduceClipRegion (floor);
        // The platform's shadow falls towards the audience, below its front edge on screen.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRect (stageArea.translated (0.0f, 9.0f).reduced (2.0f, 0.0f));
        g.reduceClipRegion (stagePath);
        // Painted at full picture size because it is drawn from the origin; the altered seed keeps
        // its boards from repeating those of the house floor.
        g.drawImageAt (paintBoards (width, height, stageFloor, 6, 120, 0.12f, seed ^ 0x5eedu), 0, 0);
        g.setColour (juce::Colour (0xffd8b48a).withAlpha (0.55f));
        // The bottom edge on screen is the stage's front, marked with a light strip 2 pixels high.
        g.fillRect (stageArea.withHeight (2.0f).withY (stageArea.getBottom() - 2.0f));
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.drawRect (stageArea, 1.0f);
    }

    shadeAlongWalls (g, floor, walls);
    drawWallPanels (g, room, plan, toPicture);
    // Floor edges without a wall still end the floor.
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.strokePath (floor, juce::PathStrokeType (1.5f));
    // Falls on everything painted so far. The walls come after it, so they keep their full
    // brightness in the dark corners.
    light (g, all, stageArea.getCentre(), 0.5f * stageArea.getWidth());
    drawWalls (g, walls, 1.0f);
    return image;
}

juce::Image paintThumbnail (const TmvRoom& room)
{
    constexpr int oversampling = 4;
    // Drawn at four times the final size, so lengths below shrink to a quarter: a wall stroke of 6
    // ends up 1.5 pixels wide.
    constexpr int size = thumbnailSize * oversampling;
    juce::Image large (juce::Image::RGB, size, size, true, juce::SoftwareImageType());
    {
        // The inner scope ends the drawing context before boxDownsampled reads the pixels.
        juce::Graphics g (large);
        const auto all = large.getBounds().toFloat();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1c1e22), 0.0f, 0.0f, juce::Colour (0xff0a0b0d), 0.0f, (float) size, false));
        g.fillRect (all);

        const auto plan = planOf (room);
        auto floor = plan.levelFloor;
        floor.addPath (plan.raisedFloor);
        auto stage = juce::Path();
        stage.addRectangle (stageRectangle (room.getStageSize()));

        // Without a floor there are no bounds to fit the plan into, so this case has a drawing of
        // its own.
        if (floor.isEmpty())
        {
            // Free Field: open space around a stage, rings fading outwards.
            const auto centre = all.getCentre();
            for (int ring = 1; ring <= 5; ++ring)
            {
                // Radii run from 12 to 60 and opacity from 0.35 down to 0.07.
                const auto radius = 12.0f * (float) ring;
                g.setColour (juce::Colour (0xff9fb4c8).withAlpha (0.42f - 0.07f * (float) ring));
                g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre), 4.0f);
            }
            g.setColour (juce::Colour (0xffb08a62));
            g.fillRoundedRectangle (juce::Rectangle<float> (36.0f, 24.0f).withCentre (centre), 5.0f);
        }
        else
        {
            const auto target = all.reduced (12.0f);
            const auto bounds = floor.getBounds();
            // Keeps the proportions and centres the floor, then mirrors it about the square's
            // middle so that the stage's depth runs up as in the large picture. Floor, stage and
            // walls must share this one transform to stay aligned.
            const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                 .getTransformToFit (bounds, target)
                                 .followedBy (juce::AffineTransform::verticalFlip ((float) size));
            floor.applyTransform (fit);
            stage.applyTransform (fit);
            auto walls = plan.walls;
            walls.applyTransform (fit);

            g.setColour (juce::Colour (0xff34363b));
            g.fillPath (floor);
            {
                juce::Graphics::ScopedSaveState state (g);
                // Keeps a stage larger than the floor from spilling over its edge.
                g.reduceClipRegion (floor);
                g.setColour (juce::Colour (0xffa07a54));
                g.fillPath (stage);
            }
            g.setColour (juce::Colour (0xffdde2e8));
            g.strokePath (walls, juce::PathStrokeType (6.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
        }
    }
    return boxDownsampled (large, oversampling);
}
} // namespace tmv::roompictures
