/*
 * Measures the gain a plug-in instance applies at its output, both as the target computed from the
 * parameters and as the level of real blocks sent through processBlock. The target combines a
 * fixed +4.5 dB with the instance's level, the global level, mute and solo. A changed parameter
 * takes effect through the gain's timer tick, which the tests call directly, and solo also needs
 * the solo manager's tick and its change message. The audio then ramps to the new target over 0.2
 * s, so steady levels are read only after enough blocks have passed.
 */
#include "audio/path/OutputGain.h"
#include "audio/dsp/RampedBlocks.h"
#include "audio/path/TmvAudioSignalPath.h"
#include "core/PluginInstanceDatabase.h"
#include "core/TmvAudioProcessor.h"
#include "core/TmvGlobalProcessor.h"
#include "state/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tmv;

namespace
{
/** +4.5 dB as the reference (double precision). */
const double headroom = std::pow (10.0, 4.5 / 20.0);

TmvAudioSignalPath& pathOf (TmvAudioProcessor& p)
{
    return *dynamic_cast<TmvAudioSignalPath*> (p.getSignalPath().getSignalPath());
}

/** An instance with "Input Offset Prelisten" on: the room simulator's output is replaced by the
    dry signal, so what leaves the instance is the output gain alone on the delayed input. */
std::unique_ptr<TmvAudioProcessor> makeProcessor()
{
    auto p = createTmvAudioProcessor();
    p->getInstanceParameters().setValue (Parameters::inputOffsetPrelisten, true);
    // The tick makes the path take up the prelisten switch before the first block is processed.
    pathOf (*p).timerCallback();
    return p;
}

OutputGain& gainOf (TmvAudioProcessor& p)
{
    return pathOf (p).getOutputGain();
}

ParameterSet& globalOf (TmvAudioProcessor& p)
{
    return p.getGlobalProcessor()->getGlobalParameters();
}

/** The output gain's 100 ms tick, driven directly. */
float retarget (TmvAudioProcessor& p)
{
    gainOf (p).timerCallback();
    return gainOf (p).getTarget();
}

/** Steady level of the processed path for a constant input of 1 (linear). */
float steadyOutput (TmvAudioProcessor& p)
{
    // 25 blocks of 480 are 12000 samples, more than the 9600 of a 0.2 s ramp at 48 kHz, so the
    // last sample lies beyond any ramp started before the call.
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 480);
    for (int block = 0; block < 25; ++block)
    {
        // Refilled for every block because processBlock writes its output into the same buffer.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 480);
        p.processBlock (buffer, midi);
    }
    return buffer.getSample (0, 479);
}
} // namespace

TEST (OutputGain, DefaultIsPlusFourAndAHalfDecibels)
{
    auto p = makeProcessor();
    EXPECT_NEAR (gainOf (*p).getTarget(), headroom, 1.0e-6 * headroom);
    // The reference worked out as a number: 10^(4.5/20) = 1.6788.
    EXPECT_NEAR (gainOf (*p).getTarget(), 1.6788, 1.0e-4);

    p->prepareToPlay (48000.0, 480);
    EXPECT_NEAR (steadyOutput (*p), headroom, 1.0e-6 * headroom);
}

TEST (OutputGain, LevelsAtTheFloorGiveExactlyZero)
{
    // clang-format off
    struct Row { const char* name; double instanceDb, globalDb; };
    const Row rows[] = {
        { "output gain -100 dB", -100.0, 0.0 },
        { "global gain -100 dB", 0.0, -100.0 },
        { "below the floor", -250.0, -300.0 },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto p = makeProcessor();
        p->getInstanceParameters().setValue (Parameters::outputGain, row.instanceDb);
        globalOf (*p).setValue (Parameters::globalOutputGain, row.globalDb);
        // Exact zero is required. Taken as an ordinary level, -100 dB plus the fixed 4.5 dB would
        // leave about 0.0000168.
        EXPECT_EQ (retarget (*p), 0.0f);
        p->prepareToPlay (48000.0, 480);
        EXPECT_EQ (steadyOutput (*p), 0.0f);
    }
}

TEST (OutputGain, UncheckedLevelsAreSanitisedOnUse)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    struct Row { const char* name; juce::var instanceDb, globalDb; bool mute; double expectedDb; };
    // The expected level is what comes on top of the fixed 4.5 dB: the clamped +12 dB row gives
    // 16.5 dB in total, a factor of about 6.68. The last column is not used for the muted row,
    // which is compared with 0 instead.
    const Row rows[] = {
        { "huge output gain clamps to its range's +12 dB", 1.0e300, 0.0, false, 12.0 },
        { "huge global gain clamps to +24 dB", 0.0, 1.0e300, false, 24.0 },
        { "infinite output gain acts as its default", inf, 0.0, false, 0.0 },
        { "NaN global gain acts as its default", 0.0, nan, false, 0.0 },
        { "minus infinity acts as the default too", -inf, 0.0, false, 0.0 },
        { "muted and huge is exactly 0, not NaN", 1.0e300, 1.0e300, true, -1000.0 },
        { "text that reads as infinity", juce::String ("inf"), 0.0, false, 0.0 },
    };
    // clang-format on
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto p = makeProcessor();
        p->getInstanceParameters().setValue (Parameters::outputGain, row.instanceDb);
        p->getInstanceParameters().setValue (Parameters::mute, row.mute);
        globalOf (*p).setValue (Parameters::globalOutputGain, row.globalDb);
        const auto target = retarget (*p);
        ASSERT_TRUE (std::isfinite (target));
        if (row.mute)
            EXPECT_EQ (target, 0.0f);
        else
            EXPECT_NEAR (target, headroom * std::pow (10.0, row.expectedDb / 20.0), 1.0e-5 * target);

        p->prepareToPlay (48000.0, 480);
        EXPECT_TRUE (std::isfinite (steadyOutput (*p)));
    }
}

TEST (OutputGain, MuteRampsOnlyThatInstance)
{
    auto a = makeProcessor();
    auto b = makeProcessor();
    for (auto* p : { a.get(), b.get() })
        p->prepareToPlay (48000.0, 480);

    a->getInstanceParameters().setValue (Parameters::mute, true);
    retarget (*a);
    // The second instance is retargeted as well, so a mute that leaked into it would show in its
    // steady level below.
    retarget (*b);

    // Half-way through the 0.2 s (9600-sample) ramp the level is half of it.
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 480);
    for (int block = 0; block < 10; ++block)
    {
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 1.0f, 480);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 1.0f, 480);
        a->processBlock (buffer, midi);
    }
    // Ten blocks are 4800 of the 9600 samples. One step of the linear ramp is about 0.00017, so
    // the tolerance of 0.001 covers a reading that is a few samples off the exact middle.
    EXPECT_NEAR (buffer.getSample (0, 479), headroom * 0.5, 1.0e-3);

    EXPECT_EQ (steadyOutput (*a), 0.0f);
    EXPECT_NEAR (steadyOutput (*b), headroom, 1.0e-6 * headroom);
}

TEST (OutputGain, SoloingOneInstanceSilencesTheOther)
{
    auto a = makeProcessor();
    auto b = makeProcessor();
    for (auto* p : { a.get(), b.get() })
        p->prepareToPlay (48000.0, 480);
    // Both instances share this manager through the one global processor, which is how one
    // instance's solo reaches the other.
    auto& solo = getPluginInstanceDatabase()->getGlobalProcessor()->getSoloManager();

    a->getInstanceParameters().setValue (Parameters::solo, true);
    // The order matters: the soloed instance's tick runs first, then the manager's tick, which
    // raises the change message, and then its delivery.
    retarget (*a);
    solo.timerCallback();
    ASSERT_TRUE (solo.isChangeMessagePending());
    solo.deliverPendingChangeMessage();   // the change message reaches both output gains

    EXPECT_NEAR (gainOf (*a).getTarget(), headroom, 1.0e-6 * headroom);
    // The second instance's gain is never ticked in this test, so its new target can only have
    // come from the delivered message.
    EXPECT_EQ (gainOf (*b).getTarget(), 0.0f);
    EXPECT_NEAR (steadyOutput (*a), headroom, 1.0e-6 * headroom);
    EXPECT_EQ (steadyOutput (*b), 0.0f) << "silent within 0.2 s of the message";

    a->getInstanceParameters().setValue (Parameters::solo, false);
    retarget (*a);
    // The same sequence in reverse. The second instance must return to its full level without a
    // tick of its own.
    solo.timerCallback();
    solo.deliverPendingChangeMessage();
    EXPECT_NEAR (steadyOutput (*a), headroom, 1.0e-6 * headroom);
    EXPECT_NEAR (steadyOutput (*b), headroom, 1.0e-6 * headroom);
}

TEST (OutputGain, LastInstancesPathOutlivesTheGlobalProcessor)
{
    // Destroying the last processor removes the ensemble; neither its path nor its output gain
    // may touch the old global processor afterwards.
    for (int round = 0; round < 3; ++round)
    {
        auto p = makeProcessor();
        ASSERT_NE (getPluginInstanceDatabase(), nullptr);
        p.reset();
        EXPECT_EQ (getPluginInstanceDatabase(), nullptr);
    }

    // Without an ensemble the gain is +4.5 dB x the instance's own levels.
    defineParameters();
    ParameterSet set;
    // Only the output gain is added to this set. The result below shows that the gain then behaves
    // as neither muted nor silenced by a solo.
    set.addParameter (Parameters::outputGain);
    set.setValue (Parameters::outputGain, -6.0);
    // The null stands for the absent global processor, so no global level enters: 4.5 - 6 = -1.5
    // dB, a factor of about 0.841.
    OutputGain gain (set, nullptr);
    EXPECT_NEAR (gain.getTarget(), headroom * std::pow (10.0, -6.0 / 20.0), 1.0e-6);
}
