/*
 * Ties a gain fader to one parameter and two meters to measured peaks. Stored gain reaches the
 * fader through handleParameterChanges and user moves go back through writeParameter, while levels
 * take a separate path: the metering registry calls the updater, which converts peaks to dB and
 * sets both meters. The panel checks isInstanceGone before it touches the parameters in a
 * callback.
 */
#include "ui/instance/OutputControls.h"

#include "audio/dsp/PlaybackConfiguration.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "ui/base/GuiResources.h"
#include "ui/base/ParameterWrite.h"
#include "ui/widgets/LevelFader.h"

#include <cmath>

namespace tmv
{
OutputControls::LevelUpdater::LevelUpdater (LevelMeterComponent& left, LevelMeterComponent& right,
                                            const PlaybackConfiguration& configuration)
    : leftMeter (left), rightMeter (right), playback (configuration)
{
}

OutputControls::LevelUpdater::~LevelUpdater() = default;

double OutputControls::LevelUpdater::levelFor (float peak) noexcept
{
    // Written as a negated comparison so that a NaN peak also ends at the floor. A peak of 0.5
    // gives about −6 dB; one above 1 gives a positive value, which setLevel clamps to 0.
    if (! (peak > 0.0f))
        return LevelMeterComponent::minimumLevel;

    return juce::jmax (LevelMeterComponent::minimumLevel, 20.0 * std::log10 ((double) peak));
}

int OutputControls::LevelUpdater::staleTicksToFloor() const noexcept
{
    const auto rate = playback.getSampleRate();
    const auto block = playback.getBlockSize();

    // Without a valid rate there is no block duration, and the division below would fail for a
    // rate of 0.
    if (rate <= 0 || block <= 0)
        return 1;

    // Block duration in ms over the 120 ms tick, rounded up: a host that hands over 8192 samples
    // at 44.1 kHz (186 ms) delivers a block only every second tick.
    const auto blockMs = 1000.0 * (double) block / (double) rate;
    // 8192 samples at 44.1 kHz last 1.55 ticks, which gives 2; 512 samples at 48 kHz give 1.
    return juce::jmax (1, (int) std::ceil (blockMs / (double) intervalMs));
}

void OutputControls::LevelUpdater::levelsChanged()
{
    if (! isStale())
    {
        staleTicks = 0;
        leftMeter.setLevel (levelFor (getLevel (0)));
        rightMeter.setLevel (levelFor (getLevel (1)));
        return;
    }

    // With a limit of 2 the first stale tick keeps the levels and the second drops them; with 1
    // the first already does.
    if (++staleTicks < staleTicksToFloor())
        return;

    // Held at the limit so that the counter cannot grow and overflow during a long silence.
    staleTicks = staleTicksToFloor();
    leftMeter.setLevel (LevelMeterComponent::minimumLevel);
    rightMeter.setLevel (LevelMeterComponent::minimumLevel);
}

//==============================================================================
OutputControls::OutputControls (PluginInstance& instanceToShow, InstanceListWatcher* watcher)
    : PluginInstanceComponent (instanceToShow, watcher),
      levelUpdater (leftMeter, rightMeter, playbackConfiguration)
{
    setUpLevelFader (gainFader);
    gainFader.setDoubleClickReturnValue (true, 0.0);
    gainFader.addListener (this);

    addAndMakeVisible (gainFader);
    addAndMakeVisible (leftMeter);
    addAndMakeVisible (rightMeter);

    addParameterId (Parameters::outputGain.id);
    gainFader.setValue (parameters.getDouble (Parameters::outputGain), juce::dontSendNotification);
    parameters.getListeners().addListener (this);
    parameters.getMeteringRegistry().connectListener (&levelUpdater);
}

// The updater leaves the registry in its own destructor (a registry that went with its instance
// has already let it go), before the meters it feeds.
OutputControls::~OutputControls() = default;

void OutputControls::handleParameterChanges()
{
    if (isInstanceGone())
        return;

    // Without a notification, or the stored value would come back through sliderValueChanged as a
    // user's write.
    gainFader.setValue (parameters.getDouble (Parameters::outputGain), juce::dontSendNotification);
}

void OutputControls::sliderValueChanged (juce::Slider* slider)
{
    // A change with no button held, such as a typed value, has no drag end to follow, so it
    // finishes its own edit.
    if (slider == &gainFader && ! isInstanceGone())
        writeParameter (parameters, Parameters::outputGain.id, gainFader.getValue(),
                        gainFader.isMouseButtonDown() ? EditEnd::continuing : EditEnd::finished);
}

void OutputControls::sliderDragEnded (juce::Slider* slider)
{
    // The drag's steps went out as continuing, so the release makes a write of its own.
    if (slider == &gainFader && ! isInstanceGone())
        writeParameter (parameters, Parameters::outputGain.id, gainFader.getValue());
}

void OutputControls::resized()
{
    // The fader and both meters end at y = 197, and the right meter ends at x = 88 of the panel's
    // 96.
    gainFader.setBounds (2, 28, 46, 169);
    leftMeter.setBounds (gainFader.getRight() + 2, 31, LevelMeterComponent::meterWidth, LevelMeterComponent::meterHeight);
    rightMeter.setBounds (leftMeter.getRight() + 2, 31, LevelMeterComponent::meterWidth, LevelMeterComponent::meterHeight);
}

void OutputControls::paint (juce::Graphics& g)
{
    drawPanelTitle (g, "OUTPUT", getLocalBounds(), false);
    drawRaisedBevel (g, getLocalBounds());
}
} // namespace tmv
