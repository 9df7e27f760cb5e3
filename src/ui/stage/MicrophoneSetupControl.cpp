/*
 * Draws the global microphone set-up as one polar outline per capsule and keeps it in step with
 * MiSe and the room. A parameter change reaches handleParameterChanges, which reloads the shared
 * setup and stageSize, renders and places the item. Drags go the other way: the base class changes
 * setup and writes it back.
 */
#include "ui/stage/MicrophoneSetupControl.h"

#include "stage/rooms/TmvRoom.h"
#include "state/ParameterDescriptor.h"
#include "state/ParameterSet.h"
#include "ui/base/ParameterWrite.h"
#include "ui/stage/StageCanvas.h"

#include <cmath>

namespace tmv
{
namespace
{
const auto microphoneSetupId = fourCharCode ("MiSe");
const auto roomParameterId = fourCharCode ("RoID");
} // namespace

MicrophoneSetupControl::MicrophoneSetupControl (StageCanvas& canvasToUse)
    : PlacedSetupControl (canvasToUse, canvasToUse.getGlobalParameters(), microphoneSetupId),
      globalParameters (canvasToUse.getGlobalParameters())
{
    setName ("microphoneSetup");
    addParameterId (microphoneSetupId);
    addParameterId (roomParameterId);
    setup.fromVar (globalParameters.getValue (microphoneSetupId));
    renderCachedImage();
    updatePosition();
    handleParameterChanges();
    globalParameters.getListeners().addListener (this);
}

MicrophoneSetupControl::~MicrophoneSetupControl()
{
    leaveAllLists();
    stopTimer();
}

void MicrophoneSetupControl::handleParameterChanges()
{
    setup.fromVar (globalParameters.getValue (microphoneSetupId));
    // getStagePosition constrains to stageSize, so the new room's size must be in before
    // updatePosition.
    stageSize = getRoom (globalParameters.getInt (roomParameterId)).getStageSize();
    renderCachedImage();
    updatePosition();
}

void MicrophoneSetupControl::mouseDown (const juce::MouseEvent&)
{
    toFront (false);
}

int MicrophoneSetupControl::getImageSize()
{
    // Six metres across, with the zoom cut to whole pixels as in paintImage: 20.7 gives 120, while
    // 8 gives 48 and is raised to 50.
    return juce::jmax (6 * (int) canvas.getZoom(), 50);
}

double MicrophoneSetupControl::getDirectionTurns()
{
    const auto o = setup.getOrientation();
    auto x = std::atan2 ((double) o.x, (double) o.y) / juce::MathConstants<double>::twoPi;
    if (x > 0.5)
        x -= 1.0;
    // Maps -0.5 to 0.5 turns onto 0 to 1: orientation (0, 1, 0) yields 0.5 and (1, 0, 0) yields
    // 0.75.
    return std::isfinite (x) ? x + 0.5 : 0.5;
}

void MicrophoneSetupControl::directionDoubleClicked()
{
    setDirection ({ 0.0f, 1.0f, 0.0f });
    markHostProjectModified (globalParameters);
}

void MicrophoneSetupControl::capsulePatternPath (juce::Path& path, float p, float z, Vector3 position, Vector3 direction)
{
    const auto cx = z * position.x, cy = z * position.y;

    // With p 0 the radius is z at every angle, so a true circle will do.
    if (p == 0.0f)
    {
        path.addEllipse (cx - z, cy - z, 2.0f * z, 2.0f * z);
        return;
    }

    juce::Path pattern;
    for (int k = 0; k < 48; ++k)
    {
        const auto theta = k * 0.1308996938995747;
        // Without abs a figure of eight (p 1) would lose its rear lobe: at half a turn the value
        // is -z, which would plot on top of the front one. With p 0.5 the radius there is 0.
        const auto r = std::abs (((double) p * std::cos (theta) + (1.0 - (double) p)) * (double) z);
        const juce::Point<float> point ((float) (std::sin (theta) * r), (float) (std::cos (theta) * r));

        if (k == 0)
            pattern.startNewSubPath (point);
        else
            pattern.lineTo (point);
    }
    pattern.closeSubPath();

    const auto phi = std::atan2 (direction.x, direction.y);
    path.addPath (pattern, juce::AffineTransform (std::cos (phi), -std::sin (phi), cx, std::sin (phi), std::cos (phi), cy));
}

void MicrophoneSetupControl::paintImage (juce::Graphics& g, const juce::AffineTransform& transform)
{
    const auto z = (float) (int) canvas.getZoom();

    for (const auto& capsule : setup.getCapsules())
    {
        juce::Path path;
        capsulePatternPath (path, capsule.getPolarPattern(), z, capsule.getPosition(), capsule.getDirection());
        // Transformed before stroking, so that the transform leaves the line one pixel wide.
        path.applyTransform (transform);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.fillPath (path);
        g.setColour (juce::Colours::white);
        g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}
} // namespace tmv
