/*
 * Checks the output panel: its two meters, which are fed by the signal path's level broadcaster,
 * and its gain fader. The audio side publishes block peaks, and the panel's level updater fetches
 * them on its timer callback and sets both meters. If no new block arrives, the updater holds the
 * last level for a number of ticks that depends on the block length, then drops to the floor. The
 * tests publish and tick by hand, so no real time passes.
 */
#include "ui/instance/InstanceTestSupport.h"

#include "ui/instance/OutputControls.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace instancetest;

namespace
{
/** Publishes one block whose peak is the level (dB) on both channels. */
void feed (LevelBroadcaster& levels, double decibels)
{
    // Each sample of the block has the same value, so the peak is exactly the gain of the wanted
    // level; -6 dB gives about 0.501.
    auto block = constantBlock ((float) juce::Decibels::decibelsToGain (decibels));
    levels.publish (block, block.getNumSamples());
}
} // namespace

// The panel's lifetime decides whether the broadcaster is listened to. The check before the block
// makes sure that the mark comes from this panel and that it is gone once the block ends.
TEST (OutputControls, ConnectingMarksTheBroadcasterListenedAndDestroyingUnmarksIt)
{
    tmvtest::EditorFixture fixture (1, false);
    auto& levels = pathOf (fixture, 0).getLevels();
    ASSERT_FALSE (levels.isListened());
    {
        OutputControls panel (instanceOf (fixture, 0));
        EXPECT_TRUE (panel.getLevelUpdater().isConnected());
        EXPECT_TRUE (levels.isListened());
    }
    EXPECT_FALSE (levels.isListened());
}

TEST (OutputControls, MetersShowTheBlockPeakAndFallWhenNoBlockCameForAHostBlock)
{
    // Ordinary blocks fall after one stale tick; 8192 samples at 44.1 kHz (186 ms) after two.
    // clang-format off
    const struct { int sampleRate, blockSize, staleTicksToFloor; } rows[] = {
        { 48000, 512, 1 }, { 44100, 8192, 2 }, { 48000, 5760, 1 }, { 48000, 5761, 2 },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.blockSize) + " at " + juce::String (row.sampleRate));
        tmvtest::EditorFixture fixture (1, false);
        fixture.processor (0).prepareToPlay (row.sampleRate, row.blockSize);
        OutputControls panel (instanceOf (fixture, 0));
        auto& updater = panel.getLevelUpdater();
        auto& levels = pathOf (fixture, 0).getLevels();
        // The count is the block's duration in ticks of 120 ms, rounded up. 5760 samples at 48 kHz
        // last exactly 120 ms and give 1; one sample more gives 2. Without the longer hold, a host
        // with large blocks would make the meters drop between two blocks.
        EXPECT_EQ (updater.staleTicksToFloor(), row.staleTicksToFloor);

        feed (levels, -6.0);
        // This tick takes the new block and is not a stale one; counting starts with the next.
        updater.timerCallback();
        EXPECT_NEAR (panel.getLeftMeter().getLevel(), -6.0, 1e-4);
        EXPECT_EQ (panel.getRightMeter().getLitSegments(), 25);

        // Runs only for rows with more than one stale tick; with a single one the meter falls at
        // the call after the loop.
        for (int tick = 1; tick < row.staleTicksToFloor; ++tick)
        {
            updater.timerCallback();
            EXPECT_NEAR (panel.getLeftMeter().getLevel(), -6.0, 1e-4) << "held at stale tick " << tick;
        }
        updater.timerCallback();
        EXPECT_EQ (panel.getLeftMeter().getLevel(), -100.0);
        EXPECT_EQ (panel.getRightMeter().getLevel(), -100.0);
        fixture.processor (0).releaseResources();
    }
}

// The level is 20 * log10 (peak), so 0.5 gives -6.0206. Zero, negative peaks and anything under
// -100 dB, such as 1.0e-7 at -140 dB, end at the floor. There is no upper limit here: 2.0 gives
// +6.02, and it is the meter that limits what it shows to 0 dB.
TEST (OutputControls, LevelsOfPeaks)
{
    // clang-format off
    const struct { float peak; double decibels; } rows[] = {
        { 1.0f, 0.0 }, { 0.5f, -6.0206 }, { 0.0f, -100.0 }, { -1.0f, -100.0 }, { 1.0e-7f, -100.0 }, { 2.0f, 6.0206 },
    };
    // clang-format on
    for (const auto& row : rows)
        EXPECT_NEAR (OutputControls::LevelUpdater::levelFor (row.peak), row.decibels, 1e-4) << row.peak;
}

TEST (OutputControls, TheFaderShowsTheGainAndWritesUserMoves)
{
    tmvtest::EditorFixture fixture (1, false);
    auto& set = setOf (fixture, 0);
    set.setValue (Parameters::outputGain, -7.5);
    // Attached after the gain is stored and before the panel is built, so a write during
    // construction would be counted.
    tmvtest::IdCounter notified (set, Parameters::outputGain.id);
    OutputControls panel (instanceOf (fixture, 0));
    panel.setSize (OutputControls::panelWidth, 203);
    EXPECT_EQ (panel.getGainFader().getValue(), -7.5);
    EXPECT_EQ (notified.calls, 0) << "a preset's gain is shown, not written back";

    tmvtest::MouseDriver mouse (panel.getGainFader());
    mouse.doubleClick ({ 23.0f, 60.0f });
    EXPECT_EQ (set.getDouble (Parameters::outputGain), 0.0);
    // Both meters keep their fixed 18 x 166 px and stand 2 px apart, since the left one ends at x
    // = 68.
    EXPECT_EQ (panel.getLeftMeter().getBounds(), juce::Rectangle<int> (50, 31, 18, 166));
    EXPECT_EQ (panel.getRightMeter().getBounds(), juce::Rectangle<int> (70, 31, 18, 166));
}
