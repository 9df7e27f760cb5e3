#include "ui/instance/InstanceTestSupport.h"

#include "ui/TmvUserInterface.h"
#include "ui/instance/TmvInstanceControlsComponent.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace instancetest;

namespace
{
OutputControls& outputOf (TmvUserInterface& editor)
{
    return editor.getInstanceControls().getControls()->getModules().getOutput();
}

/** A host block of noise at about -12 dBFS, the same for every call. */
void processNoise (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

struct DuplicateRow
{
    const char* what;
    bool secondEditorOnTheFirstInstance;
};

// As a host duplicates a track: the first instance's editor is open while a second instance is
// made from the first one's chunk; the duplicate's editor opens too, and both instances process
// blocks of 1024 at 48 kHz (about five per 120 ms tick). The two editors' meter timers fire a few
// ms apart, with no block in between.
TEST (DuplicatedInstanceMeters, BothEditorsKeepShowingTheSignalWhileBothInstancesProcess)
{
    const DuplicateRow rows[] = {
        { "the duplicate's editor on the duplicate", false },
        { "the duplicate's editor on the first instance", true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        tmvtest::EditorFixture fixture (1);
        auto& first = fixture.processor (0);
        auto& editor = *fixture.editor();
        first.prepareToPlay (48000.0, 1024);
        juce::AudioBuffer<float> buffer (2, 1024);
        juce::Random random (7);

        juce::MemoryBlock chunk;
        first.getStateInformation (chunk);
        auto& duplicate = fixture.addProcessor();
        duplicate.setStateInformation (chunk.getData(), (int) chunk.getSize());
        duplicate.prepareToPlay (48000.0, 1024);

        TmvUserInterface duplicateEditor (duplicate);
        duplicateEditor.setSize (1350, 800);

        if (row.secondEditorOnTheFirstInstance)
            duplicateEditor.getSelection().select (&first.getPluginInstance());

        tmvtest::drainMessageQueue();
        auto& meters = outputOf (editor);
        auto& otherMeters = outputOf (duplicateEditor);
        ASSERT_EQ (&meters.instance, &first.getPluginInstance());
        ASSERT_EQ (&otherMeters.instance,
                   row.secondEditorOnTheFirstInstance ? &first.getPluginInstance() : &duplicate.getPluginInstance());

        for (int tick = 0; tick < 6; ++tick)
        {
            for (int k = 0; k < 5; ++k)
            {
                processNoise (first, buffer, random);
                processNoise (duplicate, buffer, random);
            }

            meters.getLevelUpdater().timerCallback();
            otherMeters.getLevelUpdater().timerCallback();
            EXPECT_GT (meters.getLeftMeter().getLitSegments(), 10) << "tick " << tick;
            EXPECT_GT (otherMeters.getLeftMeter().getLitSegments(), 10) << "tick " << tick;
            EXPECT_GT (otherMeters.getRightMeter().getLitSegments(), 10) << "tick " << tick;
        }

        // The host stops: both fall at their next tick.
        meters.getLevelUpdater().timerCallback();
        otherMeters.getLevelUpdater().timerCallback();
        EXPECT_EQ (meters.getLeftMeter().getLitSegments(), 0);
        EXPECT_EQ (otherMeters.getLeftMeter().getLitSegments(), 0);
    }
}
} // namespace
