/*
 * Lays out four bar sliders and turns a movement of any of them into one kind of change message.
 * Values from the owner enter through setPosition and setAngle without notification, so showing
 * them causes no broadcast. The message does not say which slider moved, so a listener reads the
 * position and angle back. Set the ranges before the values, because a slider clips a value to its
 * current range.
 */
#include "ui/widgets/PositionControls.h"

#include "ui/base/GuiResources.h"

namespace tmv
{
double PositionControls::DirectionSlider::snapValue (double attemptedValue, DragMode)
{
    // Both ends of the range are second names for a direction inside it: -180 equals 180, and 181
    // equals -179. Returning the other name lets a drag continue round the circle.
    if (attemptedValue == -180.0)
        return 180.0;
    if (attemptedValue == 181.0)
        return -179.0;
    return attemptedValue;
}

PositionControls::PositionControls()
{
    auto setUp = [this] (juce::Slider& slider, const juce::String& suffix) {
        slider.setSliderStyle (juce::Slider::LinearBarVertical);
        slider.setTextValueSuffix (suffix);
        slider.setSliderSnapsToMousePosition (false);
        slider.setDoubleClickReturnValue (false, 0.0);
        slider.addListener (this);
        addAndMakeVisible (slider);
    };

    setUp (xSlider, "m");
    setUp (ySlider, "m");
    setUp (heightSlider, "m");
    setUp (angleSlider, "deg");
    setRanges (-25.0, 25.0, -25.0, 25.0, 0.0, 20.0);
    angleSlider.setRange (-180.0, 181.0, 1.0);
}

PositionControls::~PositionControls() = default;

void PositionControls::setRanges (double xMin, double xMax, double yMin, double yMax, double heightMin, double heightMax)
{
    xSlider.setRange (xMin, xMax, 0.1);
    ySlider.setRange (yMin, yMax, 0.1);
    heightSlider.setRange (heightMin, heightMax, 0.1);
}

void PositionControls::setRangesForStage (const StageSize& stage)
{
    // Y = 0 lies frontOffset behind the front edge. A stage 20 wide and 30 deep with front offset
    // 10 gives X -10 to 10 and Y -10 to 20.
    setRanges (-stage.width / 2.0, stage.width / 2.0, -stage.frontOffset, stage.depth - stage.frontOffset, 0.0, stage.height);
}

void PositionControls::setPosition (Vector3 position)
{
    xSlider.setValue (position.x, juce::dontSendNotification);
    ySlider.setValue (position.y, juce::dontSendNotification);
    heightSlider.setValue (position.z, juce::dontSendNotification);
}

Vector3 PositionControls::getPosition() const
{
    return { (float) xSlider.getValue(), (float) ySlider.getValue(), (float) heightSlider.getValue() };
}

void PositionControls::setAngle (double degrees)
{
    angleSlider.setValue (degrees, juce::dontSendNotification);
}

double PositionControls::getAngle() const
{
    return angleSlider.getValue();
}

int PositionControls::barWidth() const noexcept
{
    // The 46 is the left caption's 10 pixels plus the 36 between the columns, as used in
    // resized(). A width of 246 gives bars of 100, at x 10 and 146.
    return (getWidth() - 46) / 2;
}

void PositionControls::paint (juce::Graphics& g)
{
    const auto s = barWidth();
    g.setColour (panelTextColour);
    g.setFont (getGuiFont().withHeight (12.0f));
    g.drawText ("X", 0, 5, 7, 12, juce::Justification::centredRight, true);
    g.drawText ("Y", 0, 25, 7, 12, juce::Justification::centredRight, true);
    // The captions between the columns keep 3 pixels to the bars on either side: a caption wider
    // than the gap is squeezed rather than run against the left column.
    drawFittedLine (g, "HEIGHT", { 13 + s, 5, 30, 12 }, juce::Justification::centredRight);
    drawFittedLine (g, "ANGLE", { 13 + s, 25, 30, 12 }, juce::Justification::centredRight);
}

void PositionControls::resized()
{
    const auto s = barWidth();
    xSlider.setBounds (10, 0, s, 20);
    ySlider.setBounds (10, 20, s, 20);
    heightSlider.setBounds (10 + s + 36, 0, s, 20);
    angleSlider.setBounds (10 + s + 36, 20, s, 20);
}

void PositionControls::sliderValueChanged (juce::Slider*)
{
    // The message is asynchronous, and several changes before its delivery are merged into one.
    sendChangeMessage();
}
} // namespace tmv
