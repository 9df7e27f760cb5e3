/*
 * Shows one instance's sound source on the stage and edits it there, although the instance may
 * leave the process meanwhile. readInstance copies name, colour, set-up and bypass into fields
 * under the database lock, and painting takes the instance's data from these copies. Parameter
 * changes run through handleParameterChanges, which refreshes the copies, the stage size, the
 * image and the place. Moves and turns from the base class end in writeSetup. Code that reads or
 * writes the instance's parameters takes the lock and checks liveness inside it.
 */
#include "ui/stage/SoundSourceComponent.h"

#include "core/PluginInstance.h"
#include "core/PluginInstanceDatabase.h"
#include "core/TmvGlobalProcessor.h"
#include "stage/microphones/MicrophoneArray.h"
#include "stage/rooms/TmvRoom.h"
#include "state/ParameterDescriptor.h"
#include "state/ParameterSet.h"
#include "ui/base/GuiResources.h"
#include "ui/base/ParameterWrite.h"
#include "ui/stage/StageCanvas.h"

#include <cmath>

namespace tmv
{
namespace
{
const auto nameId = fourCharCode ("PiNa");
const auto colourId = fourCharCode ("PiCo");
const auto setupId = fourCharCode ("SSSe");
const auto bypassId = fourCharCode ("PiBy");
const auto roomParameterId = fourCharCode ("RoID");
const auto microphoneSetupId = fourCharCode ("MiSe");

/** Largest side of a symbol square in pixels (a damaged set-up may hold speakers far apart). */
constexpr int maxSymbolSide = 2048;
/** The dark of the stage floor, which the speaker bodies and the name tags' backing share. */
const juce::Colour stageColour (0xff2a2927);
/** How far a name tag's backing reaches past the tag on every side, in pixels. */
constexpr float tagBackingMargin = 2.0f;
} // namespace

SoundSourceComponent::SoundSourceComponent (StageCanvas& canvasToUse, PluginInstance& instanceToShow,
                                            InstanceListWatcher::Liveness aliveFlag)
    : PlacedSetupControl (canvasToUse, instanceToShow.getParameterSet(), setupId),
      instance (instanceToShow),
      instanceParameters (instanceToShow.getParameterSet()),
      globalParameters (canvasToUse.getGlobalParameters()),
      alive (std::move (aliveFlag)),
      selected (canvasToUse.getSelection().getCurrentInstance() == &instanceToShow)
{
    setName ("soundSource");
    addParameterId (nameId);
    addParameterId (colourId);
    addParameterId (setupId);
    addParameterId (bypassId);
    addParameterId (roomParameterId);

    readInstance();
    renderCachedImage();
    updatePosition();
    handleParameterChanges();

    {
        const juce::ScopedLock lock (PluginInstanceDatabase::getLock());
        if (isInstanceAlive())
            instanceParameters.getListeners().addListener (this);
    }
    globalParameters.getListeners().addListener (this);

    setVisible (true);
    // A selected item goes in on top; any other goes in at index 0, behind its siblings, so it
    // cannot cover the selected one.
    if (selected)
        canvas.addChildComponent (this);
    else
        canvas.addChildComponent (this, 0);
}

SoundSourceComponent::~SoundSourceComponent()
{
    leaveAllLists();
    stopTimer();
}

bool SoundSourceComponent::readInstance()
{
    // Under the database lock an instance that is still listed cannot be freed while it is read.
    const juce::ScopedLock lock (PluginInstanceDatabase::getLock());
    // Once the instance has gone, the fields keep their last values and the item goes on showing
    // them.
    if (! isInstanceAlive())
        return false;

    name = instanceParameters.getString (nameId);
    colour = juce::Colour::fromString (instanceParameters.getString (colourId));
    setup.fromVar (instanceParameters.getValue (setupId));
    bypassed = instanceParameters.getBool (bypassId);
    return true;
}

void SoundSourceComponent::handleParameterChanges()
{
    if (! readInstance())
        return;

    const auto id = globalParameters.getInt (roomParameterId);
    // roomId starts at -1, so the first pass fetches the stage size for any other id; later passes
    // do so only when the room changes.
    if (id != roomId)
    {
        roomId = id;
        stageSize = getRoom (id).getStageSize();
    }

    renderCachedImage();
    updatePosition();
}

juce::Colour SoundSourceComponent::getColour() const
{
    return bypassed ? colour.withAlpha (0.5f) : colour;
}

void SoundSourceComponent::repaintHandlesAndImage()
{
    repaintHandles();
    renderCachedImage();
}

void SoundSourceComponent::mouseDown (const juce::MouseEvent&)
{
    if (! isInstanceAlive())
        return;

    // Set here rather than awaited from the canvas, so the handles and the image are redrawn with
    // the item already selected; the canvas is told last.
    selected = true;
    toFront (false);
    repaintHandles();
    renderCachedImage();
    toFront (false);
    canvas.selectInstance (&instance);
}

void SoundSourceComponent::mouseUp (const juce::MouseEvent& e)
{
    const juce::ScopedLock lock (PluginInstanceDatabase::getLock());
    if (isInstanceAlive())
        StageControl::mouseUp (e);
}

int SoundSourceComponent::getImageSize()
{
    const auto z = (int) canvas.getZoom();
    const auto x0 = setup.getNumSpeakers() > 0 ? (double) std::abs (setup.getSpeaker (0).position.x) : 0.0;
    // The speakers are taken as symmetric: twice speaker 0's distance from the centre, plus one
    // metre. The cap comes before the cast to int, which a huge distance would overflow.
    const auto spread = juce::jmin ((double) maxSymbolSide, (2.0 * x0 + 1.0) * z);
    const auto s = (int) spread;
    const auto a = juce::jmax (z, s, 48);
    // The diagonal leaves room for the square at any angle: at zoom 30 with speaker 0 at x -1.5
    // the side is 4 * 30 = 120 and the result 169.
    return (int) std::sqrt (2.0 * a * a);
}

double SoundSourceComponent::getDirectionTurns()
{
    const auto o = setup.getOrientation();
    // Half a turn is added and results above 0.5 wrap, giving -0.5 to 0.5: orientation (0, -1, 0)
    // yields 0, and (1, 0, 0) yields 0.75, hence -0.25.
    auto t = std::atan2 ((double) o.x, (double) o.y) / juce::MathConstants<double>::twoPi + 0.5;
    if (t > 0.5)
        t -= 1.0;
    return std::isfinite (t) ? t : 0.0;
}

void SoundSourceComponent::writeSetup (Vector3 position, Vector3 orientation)
{
    // The base class asked isEditable without the lock, so the instance may have gone since.
    const juce::ScopedLock lock (PluginInstanceDatabase::getLock());
    if (isInstanceAlive())
        PlacedSetupControl::writeSetup (position, orientation);
}

void SoundSourceComponent::directionDoubleClicked()
{
    if (! isInstanceAlive())
        return;

    MicrophoneArray microphones;
    microphones.resize (0);
    microphones.setPosition ({ 0.0f, 0.0f, 0.0f });
    microphones.setOrientation ({ 0.0f, 1.0f, 0.0f });
    microphones.fromVar (globalParameters.getValue (microphoneSetupId));

    const auto target = microphones.constrainedPosition (stageSize);
    const auto d = Vector3::subtract (target, getStagePosition());
    const auto lengthSquared = d.x * d.x + d.y * d.y + d.z * d.z;

    // Closer than about a millimetre, or with the microphones straight above or below, there is no
    // usable horizontal direction, so the source faces (0, -1, 0) instead. From (3, 4, 1) to
    // microphones at (0, 0, 2) the horizontal part is (-3, -4), which turns the source to (-0.6,
    // -0.8).
    if (lengthSquared < 1.1920929e-6f || (d.x == 0.0f && d.y == 0.0f))
        setDirection ({ 0.0f, -1.0f, 0.0f });
    else
        setDirection (Vector3::normalised (d));

    // setDirection has released its own lock by now, so liveness is checked afresh before the
    // parameters are touched.
    const juce::ScopedLock lock (PluginInstanceDatabase::getLock());
    if (isInstanceAlive())
        markHostProjectModified (instanceParameters);
}

void SoundSourceComponent::paintImage (juce::Graphics& g, const juce::AffineTransform& transform)
{
    const auto zi = (int) canvas.getZoom();
    const auto z = (double) zi;
    const auto font = getGuiFont();

    juce::GlyphArrangement nameGlyphs;
    nameGlyphs.addFittedText (font.withHeight (12.0f), name, -24.0f, -22.0f, 48.0f, 14.0f,
                              juce::Justification::centredTop, 1, 0.8f);
    juce::Path nameText;
    nameGlyphs.createPath (nameText);

    const auto b = nameText.getBounds();
    auto tag = juce::Rectangle<float> (b.getX() - 4.0f, b.getY() - 2.0f, juce::jmax (b.getWidth() + 8.0f, 0.0f),
                                       juce::jmax (b.getHeight() + 4.0f, 0.0f));
    // The tag follows the text with 4 pixels at each side, but gets no wider than the text's 48
    // pixel box: a 44 pixel name would need 52.
    if (tag.getWidth() > 48.0f)
        tag = tag.withX (-24.0f).withWidth (48.0f);

    juce::Path floors, arcs, bodies, faces, labels;
    const auto w = (float) (z * 0.41), h = (float) (z * 0.54);
    const auto inset = (float) (z * 0.1);
    const auto r = (float) (z * 0.5), c = (float) (z * 0.35);
    const auto many = setup.getNumSpeakers() > 1;

    for (int i = 0; i < setup.getNumSpeakers(); ++i)
    {
        const auto& speaker = setup.getSpeaker (i);
        // Cut to whole pixels towards zero, as 37.5 to 37; body, label, arc and floor share this
        // centre and so stay aligned.
        const auto X = (float) (int) ((float) zi * speaker.position.x);
        const auto Y = (float) (int) ((float) zi * speaker.position.y);
        const juce::Rectangle<float> body (X - w / 2.0f, Y - h / 2.0f, w, h);
        bodies.addRectangle (body);
        faces.addRectangle (body.reduced (inset));

        if (many && zi > 20)
        {
            juce::GlyphArrangement label;
            label.addFittedText (font.withHeight (10.0f), i == 0 ? "L" : "R", X - w / 2.0f, Y - h / 2.0f + 1.0f, w, h,
                                 juce::Justification::centred, 1, 1.0f);
            label.createPath (labels);
        }

        // Before the transform the arc is a ring centred on the bottom that narrows with
        // directivity: 0 gives the full circle, 0.25 gives 81 to 279 degrees, and from 0.5 on it
        // stays at 162 to 198.
        const auto e = juce::jmin (2.0 * (double) speaker.directivity, 1.0);
        const auto pi = juce::MathConstants<double>::pi;
        arcs.addPieSegment (X - r, Y - r, 2.0f * r, 2.0f * r, (float) (e * 0.9 * pi), (float) (2.0 * pi - e * 0.9 * pi), 0.7f);
        floors.addEllipse (X - c, Y - c, 2.0f * c, 2.0f * c);
    }

    g.addTransform (transform);

    // The plain colour, not getColour: bypass fades only the name tag.
    g.setColour (colour.darker (0.95f).withAlpha (0.2f));
    g.fillPath (floors);
    g.setColour (juce::Colour (0xffff9f23).withAlpha (0.6f));
    g.fillPath (arcs);
    g.setColour (juce::Colour (0xffffc11a));
    g.strokePath (arcs, juce::PathStrokeType (1.0f));

    juce::DropShadow (juce::Colours::black, 8, {}).drawForPath (g, bodies);
    g.setColour (stageColour);
    g.fillPath (bodies);

    {
        juce::Graphics::ScopedSaveState state (g);
        // The faces are never filled; only their soft shadow shows, and the clip keeps it and the
        // labels inside the bodies.
        g.reduceClipRegion (bodies);
        juce::DropShadow (juce::Colour (0xff575651), 2, {}).drawForPath (g, faces);
        g.setColour (juce::Colours::black);
        g.fillPath (labels);
    }

    if (canvas.getZoom() > 10.0)
    {
        // An opaque backing a little larger than the tag: where items stand close, the tag of an
        // item drawn later (the selected one is drawn last) covers this one's tag with a dark gap
        // between them, so the shown parts of two names never read as one.
        g.setColour (stageColour);
        g.fillRect (tag.expanded (tagBackingMargin));
        g.setColour (getColour());
        g.fillRect (tag);
        // Contrast is taken from the unfaded colour, so bypass does not change the lettering.
        g.setColour (colour.contrasting (1.0f));
        g.fillPath (nameText);
    }
}
} // namespace tmv
