/*
 * Binds two faders and two switches to four parameters, and follows an automatic detection that
 * runs in the metering registry. handleParameterChanges brings stored values to the controls
 * without notification, while writeOffsets and buttonClicked carry user changes back. The detect
 * button's blink timer doubles as the poll: startDetection starts it, and followDetection runs at
 * each blink and ends it when the registry's listener has stopped, has waited too long or the
 * instance is gone. Moving a fader also ends a detection.
 */
#include "ui/instance/InputOffsetComponent.h"

#include "state/MeteringRegistry.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "ui/base/GuiResources.h"

#include <cmath>

namespace tmv
{
namespace
{
// The key under which the metering registry is asked about the detection and told to stop it.
const auto detectionId = fourCharCode ("IODe");
// Both ends of the delay fader, as plus and minus this value; the two curve functions scale by it
// as well.
constexpr double maxDelayMs = 15.0;
} // namespace

//==============================================================================
InputOffsetComponent::BlinkingButton::BlinkingButton()
{
    // The light belongs to the blink timer, so a click must not flip it.
    setClickingTogglesState (false);
}

InputOffsetComponent::BlinkingButton::~BlinkingButton()
{
    stopTimer();
}

// The running timer is the blinking state itself. A second call changes nothing, so the rhythm is
// not disturbed; a first call lights the button at once instead of after one interval.
void InputOffsetComponent::BlinkingButton::startBlinking()
{
    if (isTimerRunning())
        return;

    setToggleState (true, juce::dontSendNotification);
    startTimer (blinkIntervalMs);
}

void InputOffsetComponent::BlinkingButton::stopBlinking()
{
    if (! isTimerRunning())
        return;

    stopTimer();
    setToggleState (false, juce::dontSendNotification);
}

void InputOffsetComponent::BlinkingButton::timerCallback()
{
    // The flip comes before onBlink because that call may end the blinking and switch the light
    // off. Flipping afterwards would leave a stopped button lit.
    setToggleState (! getToggleState(), juce::dontSendNotification);

    if (onBlink != nullptr)
        onBlink();
}

//==============================================================================
double InputOffsetComponent::DelayOffsetSlider::proportionOfDelay (double milliseconds) noexcept
{
    const auto v = juce::jlimit (-maxDelayMs, maxDelayMs, milliseconds);
    // A sine curve that gives small delays more of the travel. 0 ms sits at 0.5 and 7.5 ms at (sin
    // 45° + 1) / 2 = 0.854, so the first half of the positive delays takes 0.354 of the fader and
    // the second half 0.146.
    return (std::sin (v / maxDelayMs * juce::MathConstants<double>::halfPi) + 1.0) * 0.5;
}

double InputOffsetComponent::DelayOffsetSlider::delayOfProportion (double proportion) noexcept
{
    // The limits keep the argument of asin within -1 to 1, outside which it gives no number. This
    // undoes proportionOfDelay: 0.854 gives asin (0.707), a quarter of pi, and so 7.5 ms.
    const auto p = juce::jlimit (0.0, 1.0, proportion);
    return std::asin (2.0 * p - 1.0) * 2.0 * maxDelayMs / juce::MathConstants<double>::pi;
}

InputOffsetComponent::DelayOffsetSlider::DelayOffsetSlider()
{
    // The lambdas ignore the range ends passed to them, since both functions have the same limits
    // built in.
    juce::NormalisableRange<double> range (
        -maxDelayMs, maxDelayMs, [] (double, double, double p) { return delayOfProportion (p); },
        [] (double, double, double v) { return proportionOfDelay (v); });
    // This constructor takes no interval, so it is set separately, and before the range is handed
    // to the slider. Values then snap to 0.1 ms.
    range.interval = 0.1;
    setNormalisableRange (range);
}

//==============================================================================
InputOffsetComponent::InputOffsetComponent (PluginInstance& instanceToShow, InstanceListWatcher* watcher)
    : PluginInstanceComponent (instanceToShow, watcher),
      gainOffset ((float) Parameters::gainOffsetLR.getDefaultValue()),
      delayOffset ((float) Parameters::delayOffsetLR.getDefaultValue())
{
    gainFader.setRange (-20.0, 20.0, 0.1);
    gainFader.setTextValueSuffix ("db");
    gainFader.setDoubleClickReturnValue (true, (double) Parameters::gainOffsetLR.getDefaultValue());
    delayFader.setTextValueSuffix ("ms");
    delayFader.setDoubleClickReturnValue (true, (double) Parameters::delayOffsetLR.getDefaultValue());

    for (auto* fader : { static_cast<juce::Slider*> (&gainFader), static_cast<juce::Slider*> (&delayFader) })
    {
        // A press beside the thumb does not make the value jump to the mouse; dragging moves it
        // from where it was.
        fader->setSliderSnapsToMousePosition (false);
        fader->addListener (this);
        addAndMakeVisible (fader);
    }

    for (auto* button : { static_cast<juce::Button*> (&onOffButton), static_cast<juce::Button*> (&prelistenButton),
                          static_cast<juce::Button*> (&detectButton) })
    {
        // The two switches flip on a click, while the detect button just starts an action.
        button->setClickingTogglesState (button != &detectButton);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    keepFocusOffWhenClicked ({ &onOffButton, &prelistenButton, &detectButton });
    detectButton.onBlink = [this] { followDetection(); };

    // Shows the stored values before the listener is added. The detect button is not blinking yet,
    // so the check at the end of that method is passed over.
    handleParameterChanges();
    for (const auto* d : { &Parameters::gainOffsetLR, &Parameters::delayOffsetLR, &Parameters::inputOffsetBypass,
                           &Parameters::inputOffsetPrelisten })
        addParameterId (d->id);
    parameters.getListeners().addListener (this);

    // A detection started from an earlier panel (or another editor) is still under way.
    if (parameters.getMeteringRegistry().isSignalListenerRunning (detectionId))
        detectButton.startBlinking();
}

InputOffsetComponent::~InputOffsetComponent()
{
    // The button outlives this body as a member, so its timer and the callback holding this
    // panel's pointer are dropped first.
    detectButton.stopTimer();
    detectButton.onBlink = nullptr;
}

void InputOffsetComponent::handleParameterChanges()
{
    if (isInstanceGone())
        return;

    gainOffset = parameters.getFloat (Parameters::gainOffsetLR);
    delayOffset = parameters.getFloat (Parameters::delayOffsetLR);
    gainFader.setValue (gainOffset, juce::dontSendNotification);
    delayFader.setValue (delayOffset, juce::dontSendNotification);
    // The parameter stores a bypass, so the light shows its opposite: bypass false means lit.
    onOffButton.setToggleState (! parameters.getBool (Parameters::inputOffsetBypass), juce::dontSendNotification);
    prelistenButton.setToggleState (parameters.getBool (Parameters::inputOffsetPrelisten), juce::dontSendNotification);

    // A result just written ends the blink now rather than at the next blink.
    if (detectButton.isBlinking() && ! parameters.getMeteringRegistry().isSignalListenerRunning (detectionId))
        detectButton.stopBlinking();
}

// Runs at each blink of the detect button. The two early exits cover an instance that has gone and
// a listener that has ended by itself, as after a result.
void InputOffsetComponent::followDetection()
{
    if (isInstanceGone())
    {
        detectButton.stopBlinking();
        return;
    }

    auto& registry = parameters.getMeteringRegistry();

    if (! registry.isSignalListenerRunning (detectionId))
    {
        detectButton.stopBlinking();
        return;
    }

    // Counts blinks in a row without a signal: one blink at which the listener is not waiting sets
    // the count back to 0.
    waitingBlinks = registry.isSignalListenerWaiting (detectionId) ? waitingBlinks + 1 : 0;

    // No signal for 10 s: the detection is given up rather than left waiting for ever.
    if (waitingBlinks >= waitingBlinksToGiveUp)
    {
        registry.stopSignalListeners (detectionId);
        detectButton.stopBlinking();
        // Makes paint show the time-out caption, which stays until startDetection clears the flag.
        timedOut = true;
        repaint();
    }
}

void InputOffsetComponent::startDetection()
{
    if (isInstanceGone())
        return;

    parameters.getMeteringRegistry().startSignalListeners();
    // A click during a running detection also gets here. It restarts the waiting count, while
    // startBlinking leaves the running blink as it is.
    waitingBlinks = 0;

    if (timedOut)
    {
        timedOut = false;
        repaint();
    }

    detectButton.startBlinking();
}

// Writes both offsets although one fader moved: that one's value comes from the fader, the other
// from the parameter. With a stored delay of 3 ms, moving the gain to 2 dB writes 2 and 3, and the
// delay fader is set to 3 as well.
void InputOffsetComponent::writeOffsets (juce::Slider& moved, EditEnd end)
{
    if (isInstanceGone())
        return;

    // The user's value wins over a detection still under way, which therefore writes nothing.
    parameters.getMeteringRegistry().stopSignalListeners (detectionId);
    if (detectButton.isBlinking())
        detectButton.stopBlinking();

    // The other offset as stored now: a result the detector has just written stays.
    if (&moved == &gainFader)
    {
        gainOffset = (float) gainFader.getValue();
        delayOffset = parameters.getFloat (Parameters::delayOffsetLR);
        delayFader.setValue (delayOffset, juce::dontSendNotification);
    }
    else
    {
        delayOffset = (float) delayFader.getValue();
        gainOffset = parameters.getFloat (Parameters::gainOffsetLR);
        gainFader.setValue (gainOffset, juce::dontSendNotification);
    }

    writeParameter (parameters, Parameters::gainOffsetLR.id, (double) gainOffset, end);
    writeParameter (parameters, Parameters::delayOffsetLR.id, (double) delayOffset, end);
}

void InputOffsetComponent::sliderValueChanged (juce::Slider* slider)
{
    // Both faders share this callback, and the slider passed in tells writeOffsets which one the
    // user moved.
    writeOffsets (*slider, slider->isMouseButtonDown() ? EditEnd::continuing : EditEnd::finished);
}

void InputOffsetComponent::sliderDragEnded (juce::Slider* slider)
{
    writeOffsets (*slider, EditEnd::finished);
}

// Corrects the light alone, without notification; the parameter is written in buttonClicked.
void InputOffsetComponent::buttonStateChanged (juce::Button*)
{
    // Prelisten needs the stage: while it is off the light cannot stay on.
    if (! onOffButton.getToggleState() && prelistenButton.getToggleState())
        prelistenButton.setToggleState (false, juce::dontSendNotification);
}

void InputOffsetComponent::buttonClicked (juce::Button* button)
{
    if (isInstanceGone())
        return;

    if (button == &detectButton)
    {
        startDetection();
    }
    else if (button == &onOffButton)
    {
        const auto on = onOffButton.getToggleState();

        // The parameter is asked rather than the light, which buttonStateChanged can switch off by
        // itself. Prelisten is written off before the bypass goes on, so this handler does not
        // pass through a state with both set.
        if (! on && parameters.getBool (Parameters::inputOffsetPrelisten))
        {
            writeParameter (parameters, Parameters::inputOffsetPrelisten.id, false);
            prelistenButton.setToggleState (false, juce::dontSendNotification);
        }

        writeParameter (parameters, Parameters::inputOffsetBypass.id, ! on);
    }
    else if (button == &prelistenButton)
    {
        // The click has already lit the button. With the stage off it is put out again, so the
        // write below stores false.
        if (! onOffButton.getToggleState())
            prelistenButton.setToggleState (false, juce::dontSendNotification);

        writeParameter (parameters, Parameters::inputOffsetPrelisten.id, prelistenButton.getToggleState());
    }
}

void InputOffsetComponent::resized()
{
    const auto w = getWidth();
    onOffButton.setBounds (0, 0, 29, 29);
    // The faders keep the height they already have, and the rows below are placed from it, so the
    // order of these calls matters. With a fader height of 20, the delay fader starts at 102 and
    // the buttons at 132.
    gainFader.setBounds (0, 54, w, gainFader.getHeight());
    delayFader.setBounds (0, gainFader.getBottom() + 28, w, gainFader.getHeight());
    prelistenButton.setBounds (3, delayFader.getBottom() + 10, 16, 16);
    detectButton.setBounds (prelistenButton.getBounds().translated (64, 0));
}

void InputOffsetComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    drawPanelTitle (g, "INPUT OFFSET", getLocalBounds(), true);
    g.setColour (panelTextColour);
    g.setFont (getGuiFont().withHeight (14.0f));
    g.drawText ("GAIN", 0, gainFader.getY() - 20, w, 20, juce::Justification::centredBottom, false);
    g.drawText ("DELAY", 0, delayFader.getY() - 20, w, 20, juce::Justification::centredBottom, false);
    drawSeparatorGroove (g, getLocalBounds().withHeight (delayFader.getBottom() + 8));

    g.setColour (panelTextColour);
    g.setFont (getGuiFont().withHeight (12.0f));
    // A caption ends 2 pixels before the next toggle, or inside the bevel: a long one is squeezed
    // rather than cut or run into its neighbour.
    auto caption = [&g] (const juce::String& text, const juce::Component& toggle, int end) {
        // The width runs from the toggle to the given end, within 0 to 80. PRELISTEN starts at 19
        // and must end at 67 - 2 = 65, which leaves 46 pixels; a panel too narrow gives 0 rather
        // than a negative width.
        const auto x = toggle.getRight();
        drawFittedLine (g, text, { x, toggle.getY() + 2, juce::jlimit (0, 80, end - x), 16 }, juce::Justification::centredLeft);
    };
    caption ("PRELISTEN", prelistenButton, detectButton.getX() - 2);
    // After a time-out for want of a signal the caption says so until the next start.
    caption (timedOut ? "NO SIGNAL" : "AUTO-DETECT", detectButton, w - 3);
    drawRaisedBevel (g, getLocalBounds());
}
} // namespace tmv
