#pragma once

#include "stage/geometry/Geometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** The row of bar sliders X, Y, HEIGHT (m) and ANGLE (degrees) of a set-up on the stage. It only
    broadcasts (asynchronously) that a value changed; its owner reads and writes the parameters.
    Message thread. */
class PositionControls : public juce::Component,
                         public juce::Slider::Listener,
                         public juce::ChangeBroadcaster
{
public:
    /** The ANGLE bar over -180..181: a drag past either end comes back in at the other. */
    class DirectionSlider : public juce::Slider
    {
    public:
        DirectionSlider() = default;
        /** -180 becomes 180 and 181 becomes -179; anything else stays. */
        double snapValue (double attemptedValue, DragMode dragMode) override;
    };

    /** Ranges of the 50 x 50 x 20 m default stage (front offset 25). */
    PositionControls();
    ~PositionControls() override;

    /** Sets the X, Y and HEIGHT ranges (m), each with a step of 0.1. */
    void setRanges (double xMin, double xMax, double yMin, double yMax, double heightMin, double heightMax);
    /** The ranges of a stage box: x across, y from the front edge, height from the floor. */
    void setRangesForStage (const StageSize& stage);
    /** Shows the position without telling anyone. */
    void setPosition (Vector3 position);
    Vector3 getPosition() const;
    /** Shows the angle (degrees) without telling anyone. */
    void setAngle (double degrees);
    double getAngle() const;

    juce::Slider& getXSlider() noexcept { return xSlider; }
    juce::Slider& getYSlider() noexcept { return ySlider; }
    juce::Slider& getHeightSlider() noexcept { return heightSlider; }
    DirectionSlider& getAngleSlider() noexcept { return angleSlider; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;

private:
    /** Width of one bar: two columns with a caption between them. */
    int barWidth() const noexcept;

    juce::Slider xSlider, ySlider, heightSlider;
    DirectionSlider angleSlider;

    JUCE_DECLARE_NON_COPYABLE (PositionControls)
};
} // namespace tmv
