/*
 * Checks how stored WAV responses are loaded into blocks sized by the sample rate: copied at 48
 * kHz, resampled at other rates, cut or padded with zeros, and silenced when they cannot be read.
 * Loading goes through one helper that prefills both outputs with NaN, so samples left unwritten
 * fail the comparisons and writes past the block are noticed. The input is either a room's
 * built-in pair of responses or a WAV image made in memory from known samples. At 48 kHz the tests
 * expect exact values; elsewhere they check length, energy and the shape of a sine.
 */
#include "audio/reflections/ReflectionIR.h"

#include "stage/rooms/TmvRoom.h"

#include "audio/ConvolutionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using tmv::reflectionBlockSize;
using tmv::ReflectionIR;

namespace
{
ReflectionIR builtInResponses (const tmv::TmvRoom& room)
{
    const auto tail = room.getReflectionTail();
    return ReflectionIR (tail.responseA, tail.sizeA, tail.responseB, tail.sizeB, tail.interpolationSteps);
}

struct Loaded
{
    std::vector<float> a, b;
    bool ok = false;
};

/** Loads into outputs of B floats followed by a NaN guard zone that must stay untouched. */
Loaded load (const ReflectionIR& ir, int rate, int guard = 64)
{
    const int b = reflectionBlockSize (rate);
    // The second vector copies the first, so both start as NaN throughout. NaN equals nothing, so
    // a sample that load leaves unwritten inside the block fails an equality check too.
    std::vector<float> a ((size_t) (b + guard), std::numeric_limits<float>::quiet_NaN()), second = a;
    Loaded result;
    result.ok = ir.load (a.data(), second.data(), rate);
    for (int i = b; i < b + guard; ++i)
    {
        EXPECT_TRUE (std::isnan (a[(size_t) i]) && std::isnan (second[(size_t) i])) << "guard " << i << " at " << rate;
    }
    // Dropping the guard zone leaves vectors of exactly one block, so callers can index them by
    // block size.
    a.resize ((size_t) b);
    second.resize ((size_t) b);
    result.a = a;
    result.b = second;
    return result;
}
} // namespace

TEST (ReflectionIR, BlockSizeFollowsTheSampleRate)
{
    struct Row
    {
        int rate, blockSize;
    };
    // clang-format off
    const Row rows[] = { { 22050, 512 }, { 44100, 512 },   { 48000, 512 },   { 48001, 1024 },  { 88200, 1024 },
                         { 96000, 1024 }, { 96001, 2048 }, { 176400, 2048 }, { 192000, 2048 }, { 384000, 2048 } };
    // clang-format on
    for (const auto& row : rows)
        EXPECT_EQ (reflectionBlockSize (row.rate), row.blockSize) << row.rate;
}

TEST (ReflectionIR, BuiltInResponsesResampleToTheirLengthWithZeroTails)
{
    struct Row
    {
        // The length is 512 x rate / 48000 rounded down: 44100 gives 470.4, so 470, and 176400
        // gives 1881.6, so 1881.
        int rate, length;
    };
    // clang-format off
    const Row rows[] = { { 44100, 470 }, { 48000, 512 },   { 88200, 940 },
                         { 96000, 1024 }, { 176400, 1881 }, { 192000, 2048 } };
    // clang-format on

    juce::Array<const tmv::TmvRoom*> rooms;
    tmv::getAllRooms (rooms);

    for (const auto* room : rooms)
    {
        // A room without a built-in response has nothing to load.
        if (room->getReflectionTail().responseA == nullptr)
            continue;

        const auto ir = builtInResponses (*room);
        EXPECT_EQ (ir.interpolationSteps, 100) << room->getName();
        const auto fileA = convtest::wavDataChunk (ir.responseA, ir.sizeA);
        const auto fileB = convtest::wavDataChunk (ir.responseB, ir.sizeB);
        // The comparison at 48000 below indexes 512 samples of both files, so a shorter file has
        // to stop the test here.
        ASSERT_EQ (fileA.size(), 512u) << room->getName();
        ASSERT_EQ (fileB.size(), 512u) << room->getName();

        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << room->getName() << " at " << row.rate);
            EXPECT_EQ (ReflectionIR::resampledLength (row.rate), row.length);
            const auto loaded = load (ir, row.rate);
            ASSERT_TRUE (loaded.ok);

            const int b = reflectionBlockSize (row.rate);
            // At 44100 this covers samples 470 to 511; at 48000, 96000 and 192000 the response
            // fills its block and the loop does not run.
            for (int i = row.length; i < b; ++i)
            {
                ASSERT_EQ (loaded.a[(size_t) i], 0.0f) << "tail of A, " << i;
                ASSERT_EQ (loaded.b[(size_t) i], 0.0f) << "tail of B, " << i;
            }

            // The stored rate needs no interpolation, so the samples must come through bit for
            // bit.
            if (row.rate == 48000)
            {
                for (int i = 0; i < 512; ++i)
                {
                    ASSERT_EQ (loaded.a[(size_t) i], fileA[(size_t) i]) << i;
                    ASSERT_EQ (loaded.b[(size_t) i], fileB[(size_t) i]) << i;
                }
            }

            // The response energy per second is kept by resampling (within the interpolator's
            // smoothing of the highest frequencies).
            double energyIn = 0.0, energyOut = 0.0;
            // Each squared sample is weighted by its duration, 1/48000 s here and 1/rate s below;
            // without that, 96000 with its doubled sample count would show about twice the energy.
            for (auto x : fileA)
                energyIn += (double) x * x / 48000.0;
            for (int i = 0; i < row.length; ++i)
                energyOut += (double) loaded.a[(size_t) i] * loaded.a[(size_t) i] / row.rate;
            EXPECT_NEAR (energyOut / energyIn, 1.0, 0.35);
        }
    }
}

TEST (ReflectionIR, ResamplingFollowsALowFrequencySine)
{
    const int n = 512;
    std::vector<float> sine ((size_t) n);
    const double w = 2.0 * 3.14159265358979323846 * 700.0 / 48000.0;
    for (int i = 0; i < n; ++i)
        sine[(size_t) i] = (float) std::sin (w * i);
    const auto wav = convtest::makeFloatWav (sine, 48000, true);
    const ReflectionIR ir (wav.getData(), (int) wav.getSize(), wav.getData(), (int) wav.getSize(), 100);

    for (const int rate : { 44100, 88200, 96000, 176400, 192000 })
    {
        const auto loaded = load (ir, rate);
        ASSERT_TRUE (loaded.ok) << rate;
        const auto c = ReflectionIR::resampledLength (rate);
        // Input samples per output sample: 0.5 at 96000, about 1.09 at 44100.
        const double ratio = 48000.0 / rate;

        // The interpolator lags by a few input samples: the best whole lag must fit closely.
        double best = 1e9;
        for (int lag = 0; lag <= 5; ++lag)
        {
            double worst = 0.0;
            // Eight input samples are left out at either end, where the interpolator reaches
            // beyond the sine; at 96000 that is 8 / 0.5 = 16 output samples.
            for (int i = (int) (8 / ratio); i < c - (int) (8 / ratio); ++i)
                worst = std::max (worst, std::abs (loaded.a[(size_t) i] - std::sin (w * (i * ratio - lag))));
            // The worst error is taken over the whole response before the best lag is chosen, so a
            // single constant lag has to fit everywhere.
            best = std::min (best, worst);
        }
        EXPECT_LT (best, 2e-3) << rate;
    }
}

TEST (ReflectionIR, AWavWithChunksBeforeAndAfterTheDataLoads)
{
    for (const bool extra : { false, true })
    {
        const auto samples = convtest::noise (512, extra ? 2 : 1);
        const auto wav = convtest::makeFloatWav (samples, 48000, extra);
        const ReflectionIR ir (wav.getData(), (int) wav.getSize(), wav.getData(), (int) wav.getSize(), 100);
        const auto loaded = load (ir, 48000);
        ASSERT_TRUE (loaded.ok) << extra;
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (loaded.a[(size_t) i], samples[(size_t) i]) << "extra chunks " << extra << ", " << i;
    }
}

TEST (ReflectionIR, LongerResponsesAreCutShorterOnesPaddedAndUnreadableOnesSilent)
{
    const auto longer = convtest::noise (1000, 3), shorter = convtest::noise (100, 4);
    const auto longWav = convtest::makeFloatWav (longer, 48000, true);
    const auto shortWav = convtest::makeFloatWav (shorter, 48000, false);
    // A gets the 1000 samples, cut at 512, and B the 100, followed by zeros.
    const ReflectionIR ir (longWav.getData(), (int) longWav.getSize(), shortWav.getData(), (int) shortWav.getSize(), 100);
    const auto loaded = load (ir, 48000);
    ASSERT_TRUE (loaded.ok);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (loaded.a[(size_t) i], longer[(size_t) i]) << i;
        ASSERT_EQ (loaded.b[(size_t) i], i < 100 ? shorter[(size_t) i] : 0.0f) << i;
    }

    const char garbage[] = "RIFF\x10\0\0\0WAVEnothing here";
    // sizeof is needed for the length, because the text holds zero bytes that would end a string
    // count early.
    const ReflectionIR broken (garbage, (int) sizeof (garbage), longWav.getData(), (int) longWav.getSize(), 100);
    const auto refused = load (broken, 48000);
    EXPECT_FALSE (refused.ok);
    // Zeros rather than the NaN prefill: a response that cannot be read is still written, as
    // silence.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (refused.a[(size_t) i], 0.0f) << i;
    // The two responses load independently, so B arrives although A makes load return false.
    EXPECT_EQ (refused.b[5], longer[5]);
}

TEST (ReflectionIR, RatesAbove192kHzKeepTheResponseWithinItsBlock)
{
    const auto ir = builtInResponses (tmv::getDefaultRoom());
    // 192094 is the lowest whole rate at which 512 x rate / 48000 reaches 2049, one more than the
    // block holds; 384000 would give 4096. The guard zone in the helper would show an overrun.
    for (const int rate : { 192094, 200000, 384000 })
    {
        EXPECT_EQ (ReflectionIR::resampledLength (rate), 2048) << rate;
        const auto loaded = load (ir, rate);
        EXPECT_TRUE (loaded.ok) << rate;
    }
}
