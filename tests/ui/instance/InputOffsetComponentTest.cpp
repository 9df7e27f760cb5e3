/*
 * Checks the panel that corrects gain and delay between the two input channels, and how it shares
 * those parameters with a detector that measures them. A detection runs in stages: a click starts
 * it, blocks of noise fill its capture, an analysis writes the result to the set, and the panel's
 * tick ends the blinking. The tests drive each stage by hand and step in between them with user
 * moves, unrelated changes or silence. Gain and delay are written together, so much of the file is
 * about neither side overwriting the other's newer value.
 */
#include "ui/instance/InstanceTestSupport.h"

#include "audio/path/InputOffsetSetting.h"
#include "ui/instance/InputOffsetComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace tmv;
using namespace instancetest;

namespace
{
const auto gainId = fourCharCode ("GoLR");
const auto delayId = fourCharCode ("DoLR");
const auto bypassId = fourCharCode ("IOBy");
const auto prelistenId = fourCharCode ("IOPr");

/** A stereo signal whose right channel lags the left by lag samples: seeded noise. */
void fillNoise (juce::AudioBuffer<float>& block, juce::Random& random, float* history, int lag)
{
    // The history holds the newest left sample at index 0 and the one from lag samples ago at
    // index lag, so it needs lag + 1 entries. It persists between calls, which keeps the delay
    // unbroken across block borders.
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        // Runs from the old end down, so each entry is copied before it is overwritten. Running
        // upwards would spread history[0] over the whole array.
        for (int k = lag; k > 0; --k)
            history[k] = history[k - 1];
        history[0] = random.nextFloat() * 1.6f - 0.8f;
        block.setSample (0, i, history[0]);
        block.setSample (1, i, history[lag]);
    }
}

/** Feeds the instance's detector until its capture is complete. */
void captureUntilComplete (InputOffsetDetector& detector, int lag)
{
    // The fixed seed makes each capture the same. The 64 entries allow a lag of up to 63, and
    // since they start at zero the first lag samples on the right are silent.
    juce::Random random (42);
    float history[64] = {};
    juce::AudioBuffer<float> block (2, 512);
    // A detection has to be started first: in any other phase the loop ends at once and nothing is
    // fed.
    while (detector.getPhase() == InputOffsetDetector::capturing)
    {
        fillNoise (block, random, history, lag);
        detector.capture (block, block.getNumSamples());
    }
}

struct Rig
{
    // The detector is prepared for 48 kHz and blocks of 512, the block size captureUntilComplete()
    // feeds. The expected delays depend on this rate.
    Rig() { pathOf (fixture, 0).getDetector().prepare (PlaybackConfiguration (48000, 2, 2, 512)); }
    ParameterSet& set() { return setOf (fixture, 0); }
    InputOffsetDetector& detector() { return pathOf (fixture, 0).getDetector(); }
    std::unique_ptr<InputOffsetComponent> makePanel() { return std::make_unique<InputOffsetComponent> (instanceOf (fixture, 0)); }
    void clickDetect (InputOffsetComponent& panel)
    {
        // triggerClick() only posts the click, so the queue is drained to have the detection
        // started when clickDetect() returns.
        panel.getDetectButton().triggerClick();
        tmvtest::drainMessageQueue();
    }

    tmvtest::EditorFixture fixture { 1, false };
};
} // namespace

// The two offsets are stored as a pair, so moving one fader notifies both ids, gain first. The
// delay of -2.5 is set before the panel is built, to show that the pair carries the stored delay
// and not a zero. The typed 30 ends at the upper limit of 20.
TEST (InputOffsetComponent, AGainStepWritesGainThenDelayAndATypedValueIsClamped)
{
    Rig rig;
    rig.set().setValue (delayId, -2.5);
    auto panel = rig.makePanel();
    WriteLog log (rig.set(), { gainId, delayId });

    panel->getGainFader().setValue (1.5, juce::sendNotificationSync);
    EXPECT_EQ (log.written, (std::vector<std::int32_t> { gainId, delayId }));
    EXPECT_DOUBLE_EQ (rig.set().getDouble (gainId), 1.5);
    EXPECT_DOUBLE_EQ (rig.set().getDouble (delayId), -2.5);

    panel->getGainFader().setValue (panel->getGainFader().getValueFromText ("30"), juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (rig.set().getDouble (gainId), 20.0);
}

TEST (InputOffsetComponent, TheDelayTrackFollowsASineLaw)
{
    Rig rig;
    auto panel = rig.makePanel();
    auto& fader = panel->getDelayFader();
    // clang-format off
    const struct { double ms, proportion; } rows[] = {
        { 0.0, 0.5 }, { 5.0, 0.75 }, { 7.5, 0.853553 }, { -5.0, 0.25 }, { 15.0, 1.0 }, { -15.0, 0.0 },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.ms);
        EXPECT_NEAR (fader.valueToProportionOfLength (row.ms), row.proportion, 1e-6);
        EXPECT_NEAR (fader.proportionOfLengthToValue (fader.valueToProportionOfLength (row.ms)), row.ms, 1e-9);
    }
    fader.setValue (2.345, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (fader.getValue(), 2.3) << "steps of 0.1 ms";
}

// With prelisten written first, a listener that reacts between the two writes does not find
// prelisten on while the stage is already bypassed. The log starts after the panel is built, so it
// holds just the writes of this click.
TEST (InputOffsetComponent, SwitchingOffWhilePrelisteningWritesPrelistenFirst)
{
    Rig rig;
    rig.set().setValue (prelistenId, true);
    auto panel = rig.makePanel();
    ASSERT_TRUE (panel->getOnOffButton().getToggleState());
    ASSERT_TRUE (panel->getPrelistenButton().getToggleState());
    WriteLog log (rig.set(), { prelistenId, bypassId });

    panel->getOnOffButton().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (log.written, (std::vector<std::int32_t> { prelistenId, bypassId }));
    EXPECT_FALSE (rig.set().getBool (prelistenId));
    EXPECT_TRUE (rig.set().getBool (bypassId));
    EXPECT_FALSE (panel->getPrelistenButton().getToggleState());
}

// The on/off button is the inverse of the bypass parameter. While it is off, a prelisten click
// must be taken back in the button as well as kept out of the set.
TEST (InputOffsetComponent, PrelistenWhileOffIsUndone)
{
    Rig rig;
    rig.set().setValue (bypassId, true);
    auto panel = rig.makePanel();
    ASSERT_FALSE (panel->getOnOffButton().getToggleState());

    panel->getPrelistenButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (panel->getPrelistenButton().getToggleState());
    EXPECT_FALSE (rig.set().getBool (prelistenId));

    panel->getOnOffButton().setToggleState (true, juce::sendNotificationSync);
    panel->getPrelistenButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (rig.set().getBool (prelistenId)) << "with the stage on, prelisten stays";
    EXPECT_FALSE (rig.set().getBool (bypassId));
}

TEST (InputOffsetComponent, ADetectionWithoutSignalIsGivenUpAfterTenSeconds)
{
    Rig rig;
    auto panel = rig.makePanel();
    auto& button = panel->getDetectButton();
    rig.clickDetect (*panel);
    ASSERT_TRUE (button.isBlinking());
    ASSERT_TRUE (rig.detector().isWaitingForSignal());

    // Starts at 1 and so stops one tick short of the limit; the single timerCallback() further
    // down is the one that reaches it.
    for (int tick = 1; tick < InputOffsetComponent::waitingBlinksToGiveUp; ++tick)
        button.timerCallback();
    EXPECT_TRUE (button.isBlinking()) << "24 blinks without a signal";
    EXPECT_TRUE (rig.detector().isRunning());

    button.timerCallback();
    EXPECT_FALSE (button.isBlinking());
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (rig.detector().isRunning()) << "stopped, not left waiting";
    EXPECT_TRUE (panel->hasTimedOut());

    // Giving up must leave both the button and the detector ready for another start.
    rig.clickDetect (*panel);
    EXPECT_TRUE (button.isBlinking());
    EXPECT_FALSE (panel->hasTimedOut()) << "a new start clears the notice";
}

TEST (InputOffsetComponent, TheBlinkEndsWithTheAnalysisNotWithOtherChanges)
{
    Rig rig;
    auto panel = rig.makePanel();
    auto& button = panel->getDetectButton();
    rig.clickDetect (*panel);

    // An unrelated change (another editor switching prelisten) keeps it blinking.
    rig.set().setValue (prelistenId, true);
    // The panel listens to this id too, so it refreshes on its tick. The refresh alone must not be
    // taken for the detector's result.
    rig.set().getListeners().notifyParameter (prelistenId);
    panel->timerCallback();
    EXPECT_TRUE (button.isBlinking());

    captureUntilComplete (rig.detector(), 24);
    // Twice the number of ticks that would end a detection without signal. The analysis has not
    // run yet, so the button has to keep blinking for as long as the result is outstanding.
    for (int tick = 0; tick < 2 * InputOffsetComponent::waitingBlinksToGiveUp; ++tick)
        button.timerCallback();
    EXPECT_TRUE (button.isBlinking()) << "a signal arrived: no time-out";

    // The analysis writes its result from a thread other than the panel's. Joining it before the
    // tick makes sure the result is in the set when the panel looks.
    std::thread analysis ([&] { rig.detector().analyse(); });
    analysis.join();
    panel->timerCallback();
    EXPECT_FALSE (button.isBlinking()) << "the written result ends it";
    // 24 / 48000 s is 0.5 ms. The sign is positive when the right channel lags.
    EXPECT_NEAR (rig.set().getDouble (delayId), 0.5, 1e-6) << "24 samples at 48 kHz";
    EXPECT_NEAR (panel->getDelayFader().getValue(), 0.5, 1e-6);
}

TEST (InputOffsetComponent, APanelBuiltDuringADetectionBlinks)
{
    Rig rig;
    // The detection is started through the set and not through this panel's button, so the panel
    // has to find out about it while it is being built.
    rig.set().getMeteringRegistry().startSignalListeners();
    auto panel = rig.makePanel();
    EXPECT_TRUE (panel->getDetectButton().isBlinking());

    rig.detector().stop();
    auto idle = rig.makePanel();
    EXPECT_FALSE (idle->getDetectButton().isBlinking());
}

TEST (InputOffsetComponent, AFaderKeepsTheOtherOffsetTheDetectorJustWrote)
{
    Rig rig;
    auto panel = rig.makePanel();
    // Writes gain 0 and delay 3.2 on another thread, as a finished detection would, and leaves the
    // panel with its old copy because no tick follows.
    std::thread detector ([&] { InputOffsetSetting (0.0f, 3.2f).writeToParameters (rig.set()); });
    detector.join();

    // Before the panel's tick: its own copy still says 0 ms.
    panel->getGainFader().setValue (4.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (rig.set().getDouble (gainId), 4.0);
    // The setting holds floats, so 3.2 comes back as the nearest float and is compared in single
    // precision.
    EXPECT_FLOAT_EQ ((float) rig.set().getDouble (delayId), 3.2f);
    EXPECT_FLOAT_EQ ((float) panel->getDelayFader().getValue(), 3.2f);
}

TEST (InputOffsetComponent, AUserMoveStopsTheDetectionWhichThenWritesNothing)
{
    Rig rig;
    auto panel = rig.makePanel();

    // Complete, waiting for its analysis: the move drops it.
    rig.clickDetect (*panel);
    captureUntilComplete (rig.detector(), 24);
    panel->getGainFader().setValue (5.0, juce::sendNotificationSync);
    EXPECT_FALSE (rig.detector().isRunning());
    EXPECT_FALSE (panel->getDetectButton().isBlinking());
    // This callback is what would start the pending analysis. After the move there must be nothing
    // left to start, so the delay stays at 0.0 instead of becoming the 0.5 ms of the captured
    // noise.
    rig.detector().timerCallback();
    EXPECT_TRUE (rig.detector().waitForAnalysis (-1));
    EXPECT_DOUBLE_EQ (rig.set().getDouble (gainId), 5.0);
    EXPECT_DOUBLE_EQ (rig.set().getDouble (delayId), 0.0);

    // Analysing on its thread: whenever it ends, the user's move is what stays.
    rig.clickDetect (*panel);
    captureUntilComplete (rig.detector(), 24);
    // Here the callback starts the analysis before the user moves, so the two really run at the
    // same time.
    rig.detector().timerCallback();
    panel->getDelayFader().setValue (-1.0, juce::sendNotificationSync);
    // The analysis may have written its gain just before the move, so the gain is not known in
    // advance. What counts is that it no longer changes after the move.
    const auto gainAtMove = rig.set().getDouble (gainId);
    EXPECT_TRUE (rig.detector().waitForAnalysis (-1));
    EXPECT_DOUBLE_EQ (rig.set().getDouble (delayId), -1.0);
    EXPECT_DOUBLE_EQ (rig.set().getDouble (gainId), gainAtMove);
}
