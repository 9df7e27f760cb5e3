/*
 * Checks the early reflections at three depths: the taps and fade state inside the processor,
 * single renderers, and the output of a complete signal path. makeReflectingFrame() turns a small
 * layout into a frame with two paths, and expectedTaps() derives from that frame the taps each
 * renderer should hold. A rebuild puts taps in force at once, while an update posts them for a
 * later cross-fade, and several tests depend on that difference. The later tests look at which
 * paths may read one common tap history and when each must keep its own.
 */
#include "audio/room/EarlyReflectionProcessor.h"
#include "audio/reflections/SampleTap.h"
#include "audio/room/ReflectionReferenceScene.h"
#include "audio/room/RoomSimulatorFixtures.h"
#include "audio/room/RoomSimulatorSignalPath.h"
#include "stage/render/ReflectionTapBuilder.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace tmv;

namespace
{
// The settings that the tests vary. An empty initialiser gives the plain case: direct sound and
// reflections on, morphing on, transients kept and the source unmoved.
struct ReflectingLayout
{
    std::int32_t room = fourCharCode ("CoHA");
    bool directOn = true;
    bool reflectionsOn = true;
    bool morph = true;
    bool removeTransients = false;
    float shift = 0.0f; // m added to every image's distance: a moved source
};

/** Two paths (left input to capsule 0, right input to capsule 1), each with its direct sound and
    three images: off S1 and S2, and off S1 then S2. */
std::unique_ptr<RenderFrame> makeReflectingFrame (const ReflectingLayout& layout)
{
    RoomSimulatorRouting routing;
    routing.getSourceWeights().add ({ 1.0f, 1.0f });
    routing.getCapsuleWeights().add ({ 1.0f, 0.0f });
    routing.getCapsuleWeights().add ({ 0.0f, 1.0f });
    // The entries are built from the weights, so this call has to follow the last weight added and
    // precede the copy into the frame.
    routing.buildEntries();

    auto frame = std::make_unique<RenderFrame>();
    frame->copyRouting (routing);
    RoomSimulatorSetup setup;
    setup.setDirectOn (layout.directOn);
    setup.setPositioningOn (true);
    setup.setReflectionsOn (layout.reflectionsOn);
    frame->setRoomSimulatorSetup (setup);
    // The frame gets the room by address, and expectedTaps() later reads it back from there.
    frame->setRoom (&getRoom (layout.room));
    frame->setErMorphing (layout.morph);
    frame->setRemoveTransients (layout.removeTransients);

    for (int p = 0; p < 2; ++p)
    {
        auto path = std::make_unique<SourceCapsulePath>();
        path->speaker.directivity = 0.0f;
        // clang-format off
        struct Image { float distance; int order, s1, s2; };
        // Path 0 gets distances of 3, 8, 12 and 17 m, path 1 gets 4, 9, 12 and 16 m. The two tap
        // sets therefore differ, and a renderer that took the other path's taps would be noticed.
        const Image images[] = { { 3.0f + (float) p, 0, 0, 0 }, { 8.0f + (float) p, 1, 1, 0 },
                                 { 12.0f, 1, 2, 0 }, { 17.0f - (float) p, 2, 1, 2 } };
        // clang-format on
        for (const auto& image : images)
        {
            ImageSourceReflection r;
            // Order 0 is the direct sound and keeps its distance. A shift of 1.5 moves only the
            // three images of path 0, to 9.5, 13.5 and 18.5 m.
            r.distance = image.distance + (image.order > 0 ? layout.shift : 0.0f);
            r.cosSrc = r.cosMic = 1.0f;
            r.order = image.order;
            r.surfaces[0] = image.s1;
            r.surfaces[1] = image.s2;
            path->reflections.add (r);
        }
        frame->addPath (std::move (path));
    }
    return frame;
}

/** What the renderer of path i must play: the room's taps in samples, less the latency. */
SampleTapList expectedTaps (const RenderFrame& frame, int i, std::int32_t rate, std::int32_t latency)
{
    // The expectation uses the tap builder itself, so the comparisons tell whether the right set
    // arrived with the right rate and latency; they do not test the tap formulas. The latency is
    // subtracted because the processor already delays its output by that much.
    ReflectionTapLists lists;
    buildReflectionTaps (lists, *frame.getRoom(), *frame.getPath (i));
    return tapsToSampleTaps (lists[0], rate, -latency);
}

bool sameTaps (const SampleTapList& a, const SampleTapList& b)
{
    // The sizes must match before the loop, which indexes both lists by the length of the first.
    // Order counts, and the exact comparison of gains is sound because both sides come from the
    // same calculation.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].delay != b[i].delay || a[i].gain != b[i].gain)
            return false;
    return true;
}

// The first 40 samples of every 2000 reach 0.5 and the rest only 0.025, a step of 26 dB for the
// transient remover to act on. The burst opens the signal, so even a single block of 512 contains
// an attack. The same seed gives the same noise.
std::vector<float> burstyNoise (int n, int seed)
{
    juce::Random random (seed);
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (random.nextFloat() - 0.5f) * ((i % 2000) < 40 ? 1.0f : 0.05f); // sharp attacks
    return x;
}

/** A room simulator's signal path rebuilt from a frame, fed in blocks on this thread. */
struct PathRig
{
    PathRig (std::int32_t rate, int block, const ReflectingLayout& layout)
        : blockSize (block), path (sets.instance, sets.global)
    {
        sets.setPans ({ 0.0f, 1.0f });
        // The same order as in the tests that use the processor directly: prepare, then rebuild,
        // so that the first block already plays the frame's taps.
        path.prepare (PlaybackConfiguration (rate, 2, 2, block));
        frame = makeReflectingFrame (layout);
        path.rebuildFromFrame (*frame);
    }

    /** Seeds every convolver's walk and start, so two rigs render alike; then a reset. */
    void seed (juce::int64 s)
    {
        auto& reflections = path.getReflections();
        for (int i = 0; i < reflections.getNumRenderers(); ++i)
        {
            auto& convolver = reflections.getRenderer (i)->getProcessor (0)->getConvolver();
            convolver.getTable().setSeed (s + i);
            convolver.setStaggerSeed (s + i);
        }
        path.reset();
    }

    /** One block of the signal in both channels, under the allocation guard; returns the output. */
    std::vector<float> block (const float* x)
    {
        // x must hold blockSize samples, which go to both channels. The result has twice that
        // length, the whole left channel followed by the right one: sample i of the right channel
        // is at blockSize + i.
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, x, blockSize);
        tmvtest::AudioThreadGuard guard;
        path.process (buffer, buffer, blockSize);
        guard.disarm();
        EXPECT_TRUE (guard.isClean()) << guard.describe();
        std::vector<float> out ((size_t) (2 * blockSize));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                out[(size_t) (c * blockSize + i)] = buffer.getSample (c, i);
        return out;
    }

    int blockSize;
    tmvtest::RoomParameterSets sets;
    RoomSimulatorSignalPath path;
    std::unique_ptr<RenderFrame> frame;
};
} // namespace

TEST (EarlyReflectionProcessor, RebuildPutsTheTapsInForceWithoutACrossFade)
{
    EarlyReflectionProcessor reflections;
    reflections.prepare (PlaybackConfiguration (48000, 2, 2, 512));
    // The gain is set before any renderer exists; the check of the gain target below shows that
    // the rebuild passes it on to the ones it creates.
    reflections.setGain (0.5f);
    const auto frame = makeReflectingFrame ({});
    reflections.rebuildFromFrame (*frame);

    ASSERT_TRUE (reflections.isEnabled());
    ASSERT_EQ (reflections.getNumRenderers(), 2);
    for (int i = 0; i < 2; ++i)
    {
        auto* renderer = reflections.getRenderer (i);
        ASSERT_EQ (renderer->getNumProcessors(), 1);
        EXPECT_EQ (renderer->getActive(), 1);
        EXPECT_EQ (renderer->getGain().getTarget(), 0.5f);
        auto* processor = renderer->getProcessor (0);
        EXPECT_EQ (processor->getLatency(), 512);
        auto& taps = processor->getTapRenderer();
        EXPECT_EQ (taps.getMaxDelay(), 14880);                       // 310 ms at 48 kHz
        // The integer division is intended: 14880 / 512 is 29, plus 2 makes 31 blocks, or 15872
        // samples. The ring is thus a whole number of blocks and longer than the maximum delay.
        EXPECT_EQ (taps.getRingLength(), (14880 / 512 + 2) * 512);
        // 0.4 s at 48 kHz.
        EXPECT_EQ (taps.getFadeLength(), 19200);
        auto& exchange = taps.getExchange();
        // A counter of -1 means that no fade is running. Together with nothing pending, it shows
        // that the rebuild replaced the taps directly.
        EXPECT_EQ (exchange.getFadeCounter(), -1);
        EXPECT_FALSE (exchange.isPending());
        const auto expected = expectedTaps (*frame, i, 48000, 512);
        EXPECT_EQ (expected.size(), 3u);
        EXPECT_TRUE (sameTaps (exchange.getCurrent(), expected)) << "path " << i;
    }

    // An update only posts: the set waits for the audio thread, which cross-fades to it.
    ReflectingLayout moved;
    moved.shift = 1.5f;
    const auto next = makeReflectingFrame (moved);
    reflections.updateFromFrame (*next);
    auto& exchange = reflections.getRenderer (0)->getProcessor (0)->getTapRenderer().getExchange();
    EXPECT_TRUE (exchange.isPending());
    EXPECT_TRUE (sameTaps (exchange.getCurrent(), expectedTaps (*frame, 0, 48000, 512)));
    // The test stands in for the audio thread here. Taking the pending set starts the counter at
    // the full fade length and makes the posted taps the next ones.
    exchange.takePending();
    EXPECT_EQ (exchange.getFadeCounter(), 19200);
    EXPECT_TRUE (sameTaps (exchange.getNext(), expectedTaps (*next, 0, 48000, 512)));
}

TEST (EarlyReflectionProcessor, SwitchedOffOrFreeFieldAddsNothing)
{
    struct Row
    {
        const char* what;
        std::int32_t room;
        bool reflectionsOn;
        int renderers;
    };
    // The two cases end in silence by different ways: with reflections off there are no renderers
    // at all, while Free Field keeps one for each path but gives it no processor.
    const Row rows[] = { { "reflections off", fourCharCode ("CoHA"), false, 0 },
                         { "Free Field", fourCharCode ("FrFi"), true, 2 } };

    for (const auto& row : rows)
    {
        ReflectingLayout layout;
        layout.room = row.room;
        layout.reflectionsOn = row.reflectionsOn;
        // With the direct sound off as well, any sample that is not exactly zero must come from
        // the reflections.
        layout.directOn = false;
        PathRig rig (48000, 512, layout);
        EXPECT_EQ (rig.path.getReflections().getNumRenderers(), row.renderers) << row.what;
        for (int i = 0; i < rig.path.getReflections().getNumRenderers(); ++i)
        {
            EXPECT_EQ (rig.path.getReflections().getRenderer (i)->getNumProcessors(), 0) << row.what;
            EXPECT_EQ (rig.path.getReflections().getRenderer (i)->getActive(), 0) << row.what;
        }

        const auto x = burstyNoise (512 * 8, 5);
        for (int b = 0; b < 8; ++b)
            for (float y : rig.block (x.data() + 512 * b))
                ASSERT_EQ (y, 0.0f) << row.what << ", block " << b;
    }
}

TEST (EarlyReflectionProcessor, RemovingTransientsChangesOnlyTheReflections)
{
    const int blocks = 24;
    const auto x = burstyNoise (512 * blocks, 11);

    // Three seeded renderers of path 0: the transient-free one equals a plain one fed with the
    // transient remover's output, and differs from a plain one fed with the signal itself.
    ReflectingLayout removing;
    removing.removeTransients = true;
    const auto removingFrame = makeReflectingFrame (removing);
    const auto plainFrame = makeReflectingFrame ({});
    const PlaybackConfiguration configuration (48000, 2, 2, 512);

    ReflectionRenderer withRemoval, reference, withoutRemoval;
    for (auto* renderer : { &withRemoval, &reference, &withoutRemoval })
    {
        renderer->setGainTarget (1.0f);
        renderer->prepare (configuration);
        // All three render path 0 of frames that differ only in transient removal, so their taps
        // are equal.
        renderer->rebuildFromFrame (renderer == &withRemoval ? *removingFrame : *plainFrame, 0);
        auto& convolver = renderer->getProcessor (0)->getConvolver();
        // The convolvers draw random numbers, so equal seeds are needed for a comparison bit by
        // bit. The reset comes after seeding so that all three start over from those seeds.
        convolver.getTable().setSeed (77);
        convolver.setStaggerSeed (77);
        renderer->reset();
    }
    ASSERT_TRUE (withRemoval.getRemoveTransients());
    ASSERT_FALSE (reference.getRemoveTransients());

    TransientRemover remover;
    remover.prepare (48000.0f);
    std::vector<float> flattened (x.size());
    // The remover takes the whole signal in one call, while the renderer under test works in
    // blocks of 512. The exact match below therefore also requires that its result does not depend
    // on how the signal is cut.
    remover.process (x.data(), flattened.data(), (int) x.size());

    std::vector<float> a ((size_t) x.size(), 0.0f), r (a), p (a);
    for (int b = 0; b < blocks; ++b)
    {
        const auto offset = (size_t) (512 * b);
        tmvtest::AudioThreadGuard guard;
        withRemoval.process (x.data() + offset, a.data() + offset, 512);
        reference.process (flattened.data() + offset, r.data() + offset, 512);
        withoutRemoval.process (x.data() + offset, p.data() + offset, 512);
        guard.disarm();
        EXPECT_TRUE (guard.isClean()) << guard.describe();
    }

    double difference = 0.0, energy = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        ASSERT_EQ (a[i], r[i]) << "sample " << i;
        difference += std::abs ((double) a[i] - (double) p[i]);
        // This adds up magnitudes, not squares. The two checks after the loop ask for some output,
        // and for removal to change it by more than 1 percent; otherwise the match above could
        // hold with a remover that does nothing.
        energy += std::abs ((double) p[i]);
    }
    EXPECT_GT (energy, 0.0);
    EXPECT_GT (difference, 0.01 * energy);

    // With the reflections silent, the transient switch leaves the output (the direct sound) alone.
    ReflectingLayout directRemoving;
    directRemoving.removeTransients = true;
    PathRig directA (48000, 512, directRemoving), directB (48000, 512, ReflectingLayout {});
    for (auto* rig : { &directA, &directB })
    {
        // The gain is set to 0 and the reset follows, so that no ramp down from the former gain
        // leaks reflections into the first blocks. The rigs need no common seeds, since the
        // convolvers' output is not heard.
        rig->path.getReflections().setGain (0.0f);
        rig->path.reset();
    }
    double direct = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        const auto a = directA.block (x.data() + 512 * b);
        const auto c = directB.block (x.data() + 512 * b);
        for (size_t i = 0; i < a.size(); ++i)
        {
            ASSERT_EQ (a[i], c[i]) << "block " << b << ", sample " << i;
            direct += std::abs (a[i]);
        }
    }
    // Without this check two silent rigs would pass the comparison.
    EXPECT_GT (direct, 0.0);
}

TEST (EarlyReflectionProcessor, MovingSourceCrossFadesWithoutAllocationAndStaysFiniteAtEveryRate)
{
    for (std::int32_t rate : { 44100, 48000, 88200, 96000, 176400, 192000 })
    {
        for (bool morph : { true, false })
        {
            ReflectingLayout layout;
            layout.room = fourCharCode ("Chur");
            layout.morph = morph;
            PathRig rig (rate, 512, layout);
            // One block of noise is repeated for the whole run, so the attack at its start returns
            // every 512 samples.
            const auto x = burstyNoise (512, rate);

            // A new frame every 24 blocks (about a render tick), over a second of audio.
            double sum = 0.0;
            // The frames stay alive until the run at this rate ends, so nothing the path may still
            // refer to disappears when the next one is posted.
            std::vector<std::unique_ptr<RenderFrame>> frames;
            // The loop covers at least one second: 94 blocks and 4 frames at 48 kHz, 375 blocks
            // and 16 frames at 192 kHz.
            for (int b = 0; b * 512 < rate; ++b)
            {
                if (b % 24 == 0)
                {
                    // The integer division raises the shift by 5 cm with each frame. At 48 kHz, 24
                    // blocks are 12288 samples, fewer than the 19200 of the fade seen in the first
                    // test, so a new set can be posted while the last is still fading in.
                    layout.shift = 0.05f * (float) (b / 24);
                    frames.push_back (makeReflectingFrame (layout));
                    rig.path.updateFromFrame (*frames.back());
                }
                for (float y : rig.block (x.data()))
                {
                    ASSERT_TRUE (std::isfinite (y)) << rate << " Hz, block " << b;
                    sum += std::abs (y);
                }
            }
            EXPECT_GT (sum, 0.0) << rate;
        }
    }
}

TEST (EarlyReflectionProcessor, RepreparingForLargerBlocksKeepsTheTapsAndResizesTheRings)
{
    EarlyReflectionProcessor reflections;
    reflections.prepare (PlaybackConfiguration (48000, 2, 2, 256));
    const auto frame = makeReflectingFrame ({});
    reflections.rebuildFromFrame (*frame);
    // No frame follows this second prepare, so the processor has to convert the taps it kept to
    // the new rate and latency itself.
    reflections.prepare (PlaybackConfiguration (96000, 2, 2, 1024));

    for (int i = 0; i < reflections.getNumRenderers(); ++i)
    {
        auto* processor = reflections.getRenderer (i)->getProcessor (0);
        EXPECT_EQ (processor->getLatency(), 1024);
        auto& taps = processor->getTapRenderer();
        EXPECT_EQ (taps.getMaxDelay(), 29760); // 310 ms at 96 kHz
        // Again 29 + 2 = 31 blocks, now of 1024 samples, which makes 31744.
        EXPECT_EQ (taps.getRingLength(), (29760 / 1024 + 2) * 1024);
        EXPECT_EQ (taps.getFadeLength(), 38400);
        // The curve is one block longer than the fade: 1024 + 38400 = 39424 values.
        EXPECT_EQ (taps.getFadeInCurve().size(), 1024 + 38400);
        // The converted taps must be the current ones, not a pending set, so preparing again
        // starts no cross-fade either.
        EXPECT_TRUE (sameTaps (taps.getExchange().getCurrent(), expectedTaps (*frame, i, 96000, 1024))) << i;
    }
}

TEST (EarlyReflectionProcessor, PathsFedTheSameInputShareTheFirstOnesTapHistory)
{
    using namespace tmvtest::reflectionref;
    struct Row
    {
        const char* what;
        std::int32_t rate;
        bool removeTransients;
        const CapsuleLayout* capsules;
        int owners[6]; // -1: its own history
    };
    // Six capsules: 0 and 2 take the left input, 1 and 3 the right one, 4 and 5 the same mix.
    // The tree: 1 takes half of 0's input, 3 twice 2's, 5 half of 4's mix; 2 and 4 are no power
    // of two of anything before them. Removing transients shares equal inputs only.
    const Row rows[] = { { "six, 48 kHz", 48000, false, sixCapsules, { -1, -1, 0, 1, -1, 4 } },
                         { "six, 96 kHz, without transients", 96000, true, sixCapsules, { -1, -1, 0, 1, -1, 4 } },
                         { "tree, 48 kHz", 48000, false, treeCapsules, { -1, 0, -1, 2, -1, 4 } },
                         { "tree, without transients", 48000, true, treeCapsules, { -1, -1, -1, -1, -1, -1 } } };

    for (const auto& row : rows)
    {
        EarlyReflectionProcessor reflections;
        reflections.prepare (PlaybackConfiguration (row.rate, 2, 2, 512));
        const Variant variant { row.what, true, row.removeTransients, false, row.capsules, 6 };
        const auto frame = makeFrame (variant, 0.0f);
        reflections.rebuildFromFrame (*frame);
        ASSERT_EQ (reflections.getNumRenderers(), 6) << row.what;

        for (int i = 0; i < 6; ++i)
        {
            const auto* expected = row.owners[i] < 0 ? nullptr : reflections.getRenderer (row.owners[i]);
            // Owners are compared as renderer addresses, with a null pointer for a path that keeps
            // its own history.
            EXPECT_EQ (reflections.getSharedHistoryOwner (i), expected) << row.what << ", path " << i;
            const auto& taps = reflections.getRenderer (i)->getProcessor (0)->getTapRenderer();
            // A path that shares must also give up its memory: its own ring has size 0, although
            // getRingLength() still reports the length it works with.
            EXPECT_EQ (taps.getOwnRingSize(), row.owners[i] < 0 ? taps.getRingLength() : 0) << row.what << ", path " << i;
        }
    }
}

TEST (EarlyReflectionProcessor, StoredWeightsBeyondOneShareByTheWeightsTheRouterMixesWith)
{
    // A corrupt chunk may carry weights above 1; the router mixes with them clamped to 1. Raw
    // weights 2 and 4 on the left are both the left input itself (factor 1, not 2), and 1.5
    // against 0.75 is the input against 0.75 of it: no power of two, so no sharing at all.
    using namespace tmvtest::reflectionref;
    struct Row
    {
        const char* what;
        CapsuleLayout capsules[2];
        const int owner; // of path 1; -1: its own history
        const float scale;
    };
    // After clamping, 2 and 4 are both 1, so path 1 reads path 0's history at scale 1. 1.5 becomes
    // 1 against 0.75, a ratio that is no power of two. 1 and 0.5 need no clamping and share at
    // scale 0.5. A path with its own history reports a scale of 1.
    const Row rows[] = { { "2 and 4", { { 2.0f, 0.0f, 0.0f }, { 4.0f, 0.0f, 1.0f } }, 0, 1.0f },
                         { "1.5 and 0.75", { { 1.5f, 0.0f, 0.0f }, { 0.75f, 0.0f, 1.0f } }, -1, 1.0f },
                         { "1 and 0.5", { { 1.0f, 0.0f, 0.0f }, { 0.5f, 0.0f, 1.0f } }, 0, 0.5f } };

    for (const auto& row : rows)
    {
        EarlyReflectionProcessor reflections;
        reflections.prepare (PlaybackConfiguration (48000, 2, 2, 512));
        const Variant variant { row.what, true, false, false, row.capsules, 2 };
        // The frame is a temporary that is gone after this statement; the checks below read only
        // from the processor.
        reflections.rebuildFromFrame (*makeFrame (variant, 0.0f));
        ASSERT_EQ (reflections.getNumRenderers(), 2) << row.what;

        const auto* expected = row.owner < 0 ? nullptr : reflections.getRenderer (row.owner);
        EXPECT_EQ (reflections.getSharedHistoryOwner (1), expected) << row.what;
        EXPECT_EQ (reflections.getRenderer (1)->getProcessor (0)->getTapRenderer().getHistoryScale(), row.scale) << row.what;
    }
}

TEST (EarlyReflectionProcessor, EachTapHistoryBurstsAtItsOwnPhaseFromAStartDrawnPerInstance)
{
    // Six capsules at 48 kHz: paths 0, 1 and 4 keep the histories, lookahead 2048 = 4 blocks.
    using namespace tmvtest::reflectionref;
    const Variant variant { "six", true, false, false, sixCapsules, 6 };
    const auto frame = makeFrame (variant, 0.0f);
    std::vector<int> starts;

    // The first and last seeds are equal on purpose, which lets the end of the test check that a
    // start can be repeated.
    for (juce::int64 seed : { 31415926535, 27182818284, 16180339887, 14142135623, 17320508075, 31415926535 })
    {
        EarlyReflectionProcessor reflections;
        reflections.prepare (PlaybackConfiguration (48000, 2, 2, 512));
        // The seed has to be in place before the rebuild creates the renderers and gives out their
        // phases.
        reflections.setStaggerSeed (seed);
        reflections.rebuildFromFrame (*frame);
        const auto phaseOf = [&] (int i) { return reflections.getRenderer (i)->getProcessor (0)->getTapRenderer().getBurstPhase(); };
        const int owners[] = { 0, 1, 4 };

        for (int k = 0; k < 3; ++k)
        {
            const auto phase = phaseOf (owners[k]);
            // That leaves four possible phases: 0, 512, 1024 and 1536. Three owners fit into them
            // without two bursting in the same block, which the inner loop checks pair by pair.
            EXPECT_TRUE (phase >= 0 && phase < 2048 && phase % 512 == 0) << "seed " << seed << ", path " << owners[k] << ": " << phase;
            for (int j = 0; j < k; ++j)
                EXPECT_NE (phase, phaseOf (owners[j])) << "seed " << seed << ", paths " << owners[j] << " and " << owners[k];
        }
        starts.push_back (phaseOf (0));
    }
    EXPECT_EQ (starts.front(), starts.back()); // the same seed, the same start
    // Two different seeds may well draw the same one of four phases, so the test asks only that
    // the starts are not all equal.
    EXPECT_NE (std::count (starts.begin(), starts.end(), starts.front()), (std::ptrdiff_t) starts.size());
}

TEST (EarlyReflectionProcessor, TransientRemoversThatHeardOtherInputsKeepTheirOwnHistories)
{
    // Left and right paths hear different signals; routed to the same input afterwards, their
    // removers' envelopes still differ, so each keeps its own history (and its own output).
    const PlaybackConfiguration configuration (48000, 2, 2, 512);
    tmvtest::RoomParameterSets sets;
    sets.setPans ({ 0.0f, 1.0f });
    RoomSimulatorSignalPath path (sets.instance, sets.global);
    path.prepare (configuration);
    ReflectingLayout removing;
    removing.removeTransients = true;
    const auto first = makeReflectingFrame (removing);
    path.rebuildFromFrame (*first);

    const auto x = burstyNoise (512 * 4, 3);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int b = 0; b < 4; ++b)
    {
        buffer.copyFrom (0, 0, x.data() + 512 * b, 512);
        buffer.copyFrom (1, 0, x.data() + 512 * b, 512);
        // The right channel carries the same noise at a tenth of the level, so the two removers
        // follow different envelopes from the first block on.
        buffer.applyGain (1, 0, 512, 0.1f);
        path.process (buffer, buffer, 512);
    }

    auto sameInput = std::make_unique<RenderFrame>();
    RoomSimulatorRouting routing;
    routing.getSourceWeights().add ({ 1.0f, 1.0f });
    // Both capsules now take the left input alone, so by their weights the two paths could share.
    // Setup, room and images are copied from the first frame, which leaves the removers' past as
    // the reason not to.
    routing.getCapsuleWeights().add ({ 1.0f, 0.0f });
    routing.getCapsuleWeights().add ({ 1.0f, 0.0f });
    routing.buildEntries();
    sameInput->copyRouting (routing);
    sameInput->setRoomSimulatorSetup (first->getRoomSimulatorSetup());
    sameInput->setRoom (first->getRoom());
    sameInput->setErMorphing (true);
    sameInput->setRemoveTransients (true);
    for (int p = 0; p < 2; ++p)
        sameInput->addPath (std::make_unique<SourceCapsulePath> (*first->getPath (p)));
    // The path is rebuilt without a prepare or a reset in between, since the case depends on the
    // removers keeping what they heard before.
    path.rebuildFromFrame (*sameInput);

    auto& reflections = path.getReflections();
    ASSERT_EQ (reflections.getNumRenderers(), 2);
    EXPECT_EQ (reflections.getSharedHistoryOwner (1), nullptr);
    EXPECT_NE (reflections.getRenderer (0)->getProcessor (0)->getTapRenderer().getOwnRingSize(), 0);
    EXPECT_NE (reflections.getRenderer (1)->getProcessor (0)->getTapRenderer().getOwnRingSize(), 0);

    // Without transient removal the same routing shares at once.
    sameInput->setRemoveTransients (false);
    // The same frame is used again with only the switch changed. Path 1 must now point to renderer
    // 0 and release the ring it held a moment ago.
    path.rebuildFromFrame (*sameInput);
    EXPECT_EQ (reflections.getSharedHistoryOwner (1), reflections.getRenderer (0));
    EXPECT_EQ (reflections.getRenderer (1)->getProcessor (0)->getTapRenderer().getOwnRingSize(), 0);
}
