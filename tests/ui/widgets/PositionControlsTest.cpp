/*
 * Checks the four position sliders: their ranges and layout, the wrapping of the angle, and when a
 * change is broadcast. Values set through the controls' own setters must stay silent, while
 * changes made on the sliders reach listeners later, through the message queue. A small listener
 * counts the callbacks to tell the two apart.
 */
#include "support/TestSupport.h"
#include "support/UiRender.h"

#include "ui/widgets/PositionControls.h"

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
    int calls = 0;
};
} // namespace

TEST (PositionControls, DefaultRangesAndBarLayout)
{
    PositionControls controls;
    controls.setSize (230, 40);

    // Holds the slider by reference, so the rows are valid only while controls exists.
    struct Row
    {
        const char* name;
        juce::Slider& slider;
        double min, max, interval;
        juce::Rectangle<int> bounds;
        const char* suffix;
    };
    // Two columns of 92 pixels, 10 to 102 and 138 to 230, fill the width to its right edge. The
    // angle runs one step past -179 to 180 at each end, which leaves room to drag over the edge
    // and wrap.
    const Row rows[] = {
        { "X", controls.getXSlider(), -25.0, 25.0, 0.1, { 10, 0, 92, 20 }, "m" },
        { "Y", controls.getYSlider(), -25.0, 25.0, 0.1, { 10, 20, 92, 20 }, "m" },
        { "HEIGHT", controls.getHeightSlider(), 0.0, 20.0, 0.1, { 138, 0, 92, 20 }, "m" },
        { "ANGLE", controls.getAngleSlider(), -180.0, 181.0, 1.0, { 138, 20, 92, 20 }, "deg" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (row.slider.getSliderStyle(), juce::Slider::LinearBarVertical);
        EXPECT_DOUBLE_EQ (row.slider.getMinimum(), row.min);
        EXPECT_DOUBLE_EQ (row.slider.getMaximum(), row.max);
        EXPECT_DOUBLE_EQ (row.slider.getInterval(), row.interval);
        EXPECT_EQ (row.slider.getBounds(), row.bounds);
        EXPECT_EQ (row.slider.getTextValueSuffix(), row.suffix);
        EXPECT_FALSE (row.slider.getSliderSnapsToMousePosition());
        EXPECT_FALSE (row.slider.isDoubleClickReturnEnabled());
    }
}

TEST (PositionControls, AngleWrapsAtBothEnds)
{
    PositionControls controls;
    struct Row
    {
        double attempted, snapped;
    };
    // The two outermost values are shifted by a full turn: -180 + 360 = 180 and 181 - 360 = -179.
    // The neighbours 180 and -179 must stay as they are, so each direction has just one value.
    for (const auto row : { Row { -180.0, 180.0 }, Row { 181.0, -179.0 }, Row { 0.0, 0.0 }, Row { 180.0, 180.0 }, Row { -179.0, -179.0 } })
    {
        SCOPED_TRACE (row.attempted);
        EXPECT_DOUBLE_EQ (controls.getAngleSlider().snapValue (row.attempted, juce::Slider::absoluteDrag), row.snapped);
    }
}

TEST (PositionControls, UserChangesBroadcastAsynchronouslyAndSettersStayQuiet)
{
    PositionControls controls;
    ChangeCounter counter;
    controls.addChangeListener (&counter);
    controls.setRangesForStage ({ 20.0, 23.0, 10.0, 8.5 });

    EXPECT_DOUBLE_EQ (controls.getXSlider().getMinimum(), -10.0);
    EXPECT_DOUBLE_EQ (controls.getYSlider().getMinimum(), -8.5);
    // The Y range keeps its full length of 23 but is not centred on zero: it starts at -8.5 and
    // ends at 23 - 8.5 = 14.5.
    EXPECT_DOUBLE_EQ (controls.getYSlider().getMaximum(), 14.5);
    EXPECT_DOUBLE_EQ (controls.getHeightSlider().getMaximum(), 10.0);

    controls.setPosition ({ 1.0f, 2.0f, 3.0f });
    controls.setAngle (45.0);
    // Drained before the count is read, or a broadcast still waiting in the queue would go
    // unnoticed.
    tmvtest::drainMessageQueue();
    EXPECT_EQ (counter.calls, 0);
    EXPECT_FLOAT_EQ (controls.getPosition().y, 2.0f);
    EXPECT_DOUBLE_EQ (controls.getAngle(), 45.0);

    // Slider::setValue() notifies by default, so this takes the path of a user's change, unlike
    // the setters above.
    controls.getXSlider().setValue (4.0);
    controls.getAngleSlider().setValue (-90.0);
    EXPECT_EQ (counter.calls, 0); // asynchronous
    tmvtest::drainMessageQueue();
    EXPECT_EQ (counter.calls, 1); // two changes in a row arrive as one
    EXPECT_FLOAT_EQ (controls.getPosition().x, 4.0f);
    // The counter is destroyed before the controls, so it must be taken off their list first.
    controls.removeChangeListener (&counter);
}
