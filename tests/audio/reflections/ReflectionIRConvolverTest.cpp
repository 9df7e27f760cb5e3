/*
 * Checks a block convolver whose response wanders between two loaded reflection responses by
 * comparing it with references computed directly in the time domain. Input is gathered into hops
 * of B samples, each hop is convolved with one entry of an interpolation table, and the result is
 * added to the output B samples late. A seeded stagger sets where in a hop a convolver starts, and
 * a second seed drives the walk through the table, so equally seeded convolvers can be compared
 * sample by sample. The remaining tests cover level across sample rates, uneven block sizes,
 * missing or unsuitable tables, a shared scratch buffer and freedom from allocation.
 */
#include "audio/reflections/ReflectionIRConvolver.h"
#include "audio/reflections/ReflectionIR.h"

#include "stage/rooms/TmvRoom.h"

#include "audio/ConvolutionTestSupport.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using tmv::reflectionBlockSize;
using tmv::ReflectionIR;
using tmv::ReflectionIRConvolver;

namespace
{
const int rates[] = { 44100, 48000, 88200, 96000, 176400, 192000 };

ReflectionIR builtInResponses()
{
    const auto tail = tmv::getDefaultRoom().getReflectionTail();
    return ReflectionIR (tail.responseA, tail.sizeA, tail.responseB, tail.sizeB, tail.interpolationSteps);
}

/** Entry k of the table as a time-domain response: A + k / (S - 1) (B - A), in double. */
struct Responses
{
    // The order of these members matters: b is sized from a.size(), so a has to be initialised
    // first.
    std::vector<float> a, b;
    int steps = 0;

    /** The loaded responses at the level the convolver plays them: 48000 / rate of their samples
        (the constant is written out here, not taken from the code under test). */
    Responses (const ReflectionIR& ir, int rate) : a ((size_t) reflectionBlockSize (rate)), b (a.size()), steps (ir.interpolationSteps)
    {
        ir.load (a.data(), b.data(), rate);
        // 1 at 48 kHz, 0.5 at 96 kHz, 0.25 at 192 kHz and about 1.088 at 44.1 kHz, which offsets
        // the larger number of samples a response has at higher rates.
        const auto level = (float) (48000.0 / rate);
        for (size_t i = 0; i < a.size(); ++i)
        {
            a[i] *= level;
            b[i] *= level;
        }
    }

    std::vector<double> entry (int k) const
    {
        std::vector<double> r (a.size());
        // Entry 0 is A and entry steps - 1 is B; with 100 steps, entry 99 gives exactly k / (steps
        // - 1) = 1. At least two steps are needed, or the divisor is zero.
        for (size_t i = 0; i < a.size(); ++i)
            r[i] = a[i] + (double) k / (steps - 1) * ((double) b[i] - a[i]);
        return r;
    }
};

// Brings a convolver into a reproducible state. The stagger seed is set before prepare and the
// table's seed after the responses are loaded; keep this order. Equal arguments must give equal
// start positions and equal walks, which the comparisons between several convolvers rely on.
void prepared (ReflectionIRConvolver& convolver, const ReflectionIR& ir, int rate, int hostBlock, juce::int64 seed)
{
    convolver.setStaggerSeed (convtest::spreadSeed (seed));
    convolver.prepare (reflectionBlockSize (rate), hostBlock);
    convolver.loadResponses (ir, rate);
    convolver.getTable().setSeed (convtest::spreadSeed (seed + 1000));
}

// Feeds the input in blocks whose sizes repeat in a cycle, the last one cut to what is left: 6000
// samples in { 64, 3, 500, 1, 64 } make nine full cycles of 632, then 64, 3 and 245 of the next
// 500. The list must not be empty and must hold a positive size, or the loop could not advance.
// The output starts at zero because process adds to it.
std::vector<float> run (ReflectionIRConvolver& convolver, const std::vector<float>& input, const std::vector<int>& blocks)
{
    std::vector<float> output (input.size(), 0.0f);
    for (size_t start = 0, k = 0; start < input.size(); ++k)
    {
        const auto length = std::min ((size_t) blocks[k % blocks.size()], input.size() - start);
        convolver.process (input.data() + start, output.data() + start, (int) length);
        start += length;
    }
    return output;
}
} // namespace

TEST (ReflectionIRConvolver, LatencyIsTheBlockSizeAtEveryRate)
{
    convtest::SelectedClassScope scope;
    // Matches `rates` index by index. The transform is twice as long because a block of B samples
    // convolved with a response of B samples yields 2B - 1, for example 1023 in a transform of
    // 1024.
    const int expected[] = { 512, 512, 1024, 1024, 2048, 2048 };
    for (int r = 0; r < 6; ++r)
    {
        ReflectionIRConvolver convolver;
        convolver.prepare (reflectionBlockSize (rates[r]), 512);
        EXPECT_EQ (convolver.getLatency(), expected[r]) << rates[r];
        EXPECT_EQ (convolver.getTransformSize(), 2 * expected[r]) << rates[r];
    }
}

TEST (ReflectionIRConvolver, AnImpulseGivesTheCurrentEntrysResponseBSamplesLater)
{
    convtest::SelectedClassScope scope;
    const auto ir = builtInResponses();
    std::vector<int> entries;

    for (const int rate : rates)
        for (const int hostBlock : { 64, 256, 4096 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, host block " << hostBlock);
            const Responses responses (ir, rate);
            const int b = reflectionBlockSize (rate);
            ReflectionIRConvolver convolver;
            prepared (convolver, ir, rate, hostBlock, rate + hostBlock);

            // Twenty hops of silence first, so the walk has left entry 0.
            const int p = convolver.getPosition(), start = 20 * b;
            std::vector<float> input ((size_t) (start + 4 * b), 0.0f), output (input.size(), 0.0f);
            input[(size_t) start] = 1.0f;
            // The end of the hop that holds the impulse. The convolver starts p samples into a
            // hop, so hops end at b - p and every b samples after that; with b = 512 and p = 128,
            // the impulse at 10240 belongs to the hop ending at 10624. The index has to be read
            // exactly here, as the table moves on with the hops that follow.
            const int first = start + b - p;
            convolver.process (input.data(), output.data(), first);
            const int used = convolver.getTable().getIndex();
            convolver.process (input.data() + first, output.data() + first, (int) input.size() - first);

            const auto reference = responses.entry (used);
            const double tolerance = 1e-5 * convtest::peak (reference) + 1e-7;
            for (int t = 0; t < (int) output.size(); ++t)
            {
                // Position within the response: the impulse comes out from start + b on and lasts
                // b samples. Everything before and after must be silent, including the rest of the
                // four hops kept behind the impulse.
                const int j = t - start - b;
                const double expected = j >= 0 && j < b ? reference[(size_t) j] : 0.0;
                ASSERT_NEAR (output[(size_t) t], expected, tolerance) << "entry " << used << ", sample " << t;
            }
            entries.push_back (used);
        }

    // Checked over all runs together, since a single walk may well be near its beginning when it
    // is read. Without it the test could pass having seen little more than response A.
    EXPECT_TRUE (std::any_of (entries.begin(), entries.end(), [] (int e) { return e > 1; })) << "the walk moved";
}

TEST (ReflectionIRConvolver, WanderingConvolutionEqualsADirectConvolutionHopByHop)
{
    convtest::SelectedClassScope scope;
    const auto ir = builtInResponses();

    for (const int rate : { 192000, 176400, 96000, 48000, 44100 })
    {
        SCOPED_TRACE (rate);
        const Responses responses (ir, rate);
        const int h = reflectionBlockSize (rate), hops = 8;
        ReflectionIRConvolver convolver;
        prepared (convolver, ir, rate, h, 5);
        // With a host block as long as a hop there is no stagger, so each call below completes
        // exactly one hop and the index read after it is the entry that hop used.
        ASSERT_EQ (convolver.getPosition(), 0);

        const auto input = convtest::noise (h * hops, rate);
        std::vector<float> output (input.size(), 0.0f);
        std::vector<double> reference (input.size(), 0.0);

        for (int hop = 0; hop < hops; ++hop)
        {
            convolver.process (input.data() + hop * h, output.data() + hop * h, h);
            const auto r = responses.entry (convolver.getTable().getIndex());
            // Plain convolution of one hop with its own entry. The entry applies to the full tail
            // of that hop, even where the tail overlaps the output of the next hop, which may use
            // a different one.
            for (int j = 0; j < h; ++j)
                for (int t = 0; t < h; ++t)
                {
                    // Hop start, plus offset in the input, plus offset in the response, plus the
                    // latency of h. Contributions past the end are dropped; the eighth hop starts
                    // at 7h and so contributes from 8h on, where the buffer ends.
                    const auto at = (size_t) (hop * h + j + t + h);
                    if (at < reference.size())
                        reference[at] += r[(size_t) t] * input[(size_t) (hop * h + j)];
                }
        }

        const double tolerance = 2e-5 * convtest::peak (reference);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (output[i], reference[i], tolerance) << "sample " << i << ", hop " << i / (size_t) h;
    }
}

TEST (ReflectionIRConvolver, ReflectionsKeepTheirLevelAtEverySampleRate)
{
    // A 200 Hz sine through the first response entry: resampling gives a response more samples at
    // a higher rate, and without the level factor the steady output grows with the rate (about
    // +6 dB at 96 kHz). With it, every rate plays the sine at the level it has at 48 kHz.
    // Both responses are the room's first, so the table's wandering changes nothing.
    convtest::SelectedClassScope scope;
    const auto tail = tmv::getDefaultRoom().getReflectionTail();
    const ReflectionIR ir (tail.responseA, tail.sizeA, tail.responseA, tail.sizeA, tail.interpolationSteps);
    double levelAt48k = 0.0;

    // 48000 has to stay first: the other rates are divided by the level it stores.
    for (const int rate : { 48000, 44100, 88200, 96000, 176400, 192000 })
    {
        SCOPED_TRACE (rate);
        const int b = reflectionBlockSize (rate);
        ReflectionIRConvolver convolver;
        prepared (convolver, ir, rate, b, 9);

        const int n = 12 * b;
        std::vector<float> input ((size_t) n), output ((size_t) n, 0.0f);
        for (int i = 0; i < n; ++i)
            input[(size_t) i] = (float) std::sin (2.0 * 3.14159265358979323846 * 200.0 * i / rate);
        for (int start = 0; start < n; start += b)
            convolver.process (input.data() + start, output.data() + start, b);

        // RMS over the last four hops, well after the response has filled.
        double sum = 0.0;
        // The first output appears after one hop and the response has filled after another, so the
        // window from hop 8 on sees the steady sine. It spans about 8.5 periods at 48 kHz and 9.3
        // at 44.1 kHz, not whole numbers, which is one reason for a tolerance in dB.
        for (int i = n - 4 * b; i < n; ++i)
            sum += (double) output[(size_t) i] * output[(size_t) i];
        const auto level = std::sqrt (sum / (4 * b));
        ASSERT_GT (level, 0.0);

        if (rate == 48000)
            levelAt48k = level;
        else
            EXPECT_NEAR (20.0 * std::log10 (level / levelAt48k), 0.0, 0.5) << "dB against 48 kHz";
    }
}

TEST (ReflectionIRConvolver, WholePerSampleAndSplitRunsAgreeAndAddToTheOutput)
{
    convtest::SelectedClassScope scope;
    const auto ir = builtInResponses();
    const auto input = convtest::noise (6000, 17);

    ReflectionIRConvolver whole, perSample, split;
    // All three are prepared for host blocks of 64 with the same seeds, so only the call sizes
    // differ. Calls of 500 and 6000 samples also show that the prepared host block is no upper
    // limit for process.
    for (auto* c : { &whole, &perSample, &split })
        prepared (*c, ir, 48000, 64, 9);

    const auto a = run (whole, input, { 6000 });
    const auto b = run (perSample, input, { 1 });
    const auto c = run (split, input, { 64, 3, 500, 1, 64 });
    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_EQ (a[i], b[i]) << "per sample, " << i;
        ASSERT_EQ (a[i], c[i]) << "split, " << i;
    }

    ReflectionIRConvolver adding;
    prepared (adding, ir, 48000, 64, 9);
    // Starting from 0.25 instead of zero tells adding from overwriting. The comparison can be
    // exact, as `whole` added the same values to zero.
    std::vector<float> output (input.size(), 0.25f);
    adding.process (input.data(), output.data(), (int) input.size());
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (output[i], 0.25f + a[i]) << i;
}

TEST (ReflectionIRConvolver, DelaysByExactlyBForEveryHostBlockAndStagger)
{
    convtest::SelectedClassScope scope;
    // A unit impulse as both responses makes every table entry the same and turns the convolver
    // into a pure delay, so neither the walk nor any filtering hides a timing error.
    std::vector<float> impulse (512, 0.0f);
    impulse[0] = 1.0f;
    const auto wav = convtest::makeFloatWav (impulse, 48000, true);
    const ReflectionIR ir (wav.getData(), (int) wav.getSize(), wav.getData(), (int) wav.getSize(), 100);
    const auto input = convtest::noise (3000, 23);
    std::vector<int> positions;

    for (const int hostBlock : { 1, 64, 100, 256, 511, 512, 1000 })
        for (const juce::int64 seed : { 1, 2, 3 })
        {
            ReflectionIRConvolver convolver;
            prepared (convolver, ir, 48000, hostBlock, seed);
            const int p = convolver.getPosition();
            positions.push_back (p);
            // A start position is a multiple of the host block below 512: 0, 100 up to 500 for
            // blocks of 100, and 0 or 511 for blocks of 511. From 512 on only 0 is left.
            EXPECT_TRUE (p >= 0 && p < 512 && (hostBlock >= 512 ? p == 0 : p % hostBlock == 0)) << p;

            const auto output = run (convolver, input, { hostBlock });
            for (size_t i = 0; i < input.size(); ++i)
                ASSERT_NEAR (output[i], i >= 512 ? input[i - 512] : 0.0f, 1e-6f)
                    << "host block " << hostBlock << ", position " << p << ", sample " << i;
        }

    // std::unique drops only neighbouring duplicates, so the positions are sorted first. Six of
    // the 21 runs must give 0, those with host blocks of 512 and 1000; the check makes sure the
    // others spread out enough for the test to mean something.
    std::sort (positions.begin(), positions.end());
    EXPECT_GT (std::unique (positions.begin(), positions.end()) - positions.begin(), 5) << "staggers were tried";
}

TEST (ReflectionIRConvolver, IsSilentWithoutATableOrWithATableOfAnotherRate)
{
    convtest::SelectedClassScope scope;
    const auto ir = builtInResponses();
    const auto input = convtest::noise (4000, 29);

    ReflectionIRConvolver empty, otherRate;
    empty.prepare (512, 512);
    otherRate.prepare (reflectionBlockSize (96000), 512);
    // Prepared for hops of 1024 but loaded with responses for 48 kHz, which are 512 long. A table
    // that does not fit the prepared size must give silence, just as the missing one does in
    // `empty`.
    otherRate.loadResponses (ir, 48000);

    for (auto* c : { &empty, &otherRate })
    {
        const auto output = run (*c, input, { 512 });
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ (output[i], 0.0f) << i;
    }
}

TEST (ReflectionIRConvolver, ProcessAllocatesNothingAndTakesNoWaitingLock)
{
    convtest::SelectedClassScope scope;
    ASSERT_TRUE (tmvtest::AudioThreadGuard::verifyCounting());
    const auto ir = builtInResponses();

    for (const int rate : { 48000, 192000 })
    {
        ReflectionIRConvolver convolver;
        prepared (convolver, ir, rate, 256, 3);
        auto input = convtest::noise (256 * 40, 31);
        std::vector<float> output (input.size(), 0.0f);

        // Everything the loop needs is allocated before the guard is armed. The 10240 samples
        // complete at least 20 hops at 48 kHz and 5 at 192 kHz, so the transforms run under the
        // guard, not just the copying of input.
        tmvtest::AudioThreadGuard guard;
        for (size_t start = 0; start < input.size(); start += 256)
            convolver.process (input.data() + start, output.data() + start, 256);
        guard.disarm();
        EXPECT_TRUE (guard.isClean()) << rate << ": " << guard.describe();
    }
}

TEST (ReflectionIRConvolver, ConvolversTakingTurnsWithOneScratchRenderAsWithTheirOwn)
{
    // Three convolvers on one scratch, processed one after the other block by block, against three
    // with plans and buffers of their own: the same samples, at every rate and for uneven blocks.
    const auto ir = builtInResponses();
    for (const int rate : rates)
    {
        tmv::TransformScratch scratch;
        // The scratch has to match the transform size, twice the hop.
        scratch.setSize (2 * reflectionBlockSize (rate));
        ReflectionIRConvolver shared[3], own[3];
        std::vector<float> inputs[3];
        for (int c = 0; c < 3; ++c)
        {
            // Handed over before prepare, so the convolver is set up with the shared scratch from
            // the beginning. Each pair gets the same seeds and differs only in whose buffers it
            // uses.
            shared[c].useScratch (&scratch);
            prepared (shared[c], ir, rate, 256, 40 + c);
            prepared (own[c], ir, rate, 256, 40 + c);
            inputs[c] = convtest::noise (3 * reflectionBlockSize (rate) + 77, 9 + c);
        }

        std::vector<float> a[3], b[3];
        for (int c = 0; c < 3; ++c)
            a[c] = b[c] = std::vector<float> (inputs[c].size(), 0.0f);
        const int blocks[] = { 256, 100, 256, 1, 155 };
        for (size_t start = 0, k = 0; start < inputs[0].size(); ++k)
        {
            const auto n = std::min ((size_t) blocks[k % std::size (blocks)], inputs[0].size() - start);
            // Taking turns within every block is the point: whatever a convolver left in the
            // scratch has been overwritten by the other two before its next turn, so nothing it
            // needs later may be kept there.
            for (int c = 0; c < 3; ++c)
            {
                tmvtest::AudioThreadGuard guard;
                shared[c].process (inputs[c].data() + start, a[c].data() + start, (int) n);
                own[c].process (inputs[c].data() + start, b[c].data() + start, (int) n);
                guard.disarm();
                EXPECT_TRUE (guard.isClean()) << guard.describe();
            }
            start += n;
        }

        for (int c = 0; c < 3; ++c)
        {
            double energy = 0.0;
            for (size_t i = 0; i < a[c].size(); ++i)
            {
                ASSERT_EQ (a[c][i], b[c][i]) << rate << " Hz, convolver " << c << ", sample " << i;
                // Two silent outputs would also be equal, so the energy shows that something was
                // rendered.
                energy += std::abs (b[c][i]);
            }
            EXPECT_GT (energy, 0.0) << rate << " Hz, convolver " << c;
        }

        // A scratch of another size makes the response silent rather than read past its end.
        tmv::TransformScratch small;
        small.setSize (64);
        shared[0].useScratch (&small);
        std::vector<float> silent (inputs[0].size(), 0.0f);
        // Clears the output still pending from the run above, which would otherwise sound on and
        // hide whether the unsuitable scratch is refused. At 64 it is far below the 1024 or more
        // that the transforms need.
        shared[0].reset();
        shared[0].process (inputs[0].data(), silent.data(), (int) silent.size());
        for (float y : silent)
            ASSERT_EQ (y, 0.0f) << rate;
    }
}
