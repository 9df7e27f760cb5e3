#include "audio/reflections/ReflectionTapRenderer.h"
#include "audio/reflections/SampleTap.h"
#include "audio/reflections/TapSetExchange.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace tmv;

namespace
{
SampleTapList oneTap (std::int32_t delay, float gain = 1.0f)
{
    return { { delay, gain } };
}

/** Runs takePending on this thread under the allocation guard and expects it clean. */
void takeClean (TapSetExchange& exchange, const char* what)
{
    tmvtest::AudioThreadGuard guard;
    exchange.takePending();
    guard.disarm();
    EXPECT_TRUE (guard.isClean()) << what << ": " << guard.describe();
}
} // namespace

TEST (TapsToSampleTaps, DelaysInWholeMultiplesOfFourAfterTheConvolverLatency)
{
    struct Row
    {
        float delayMs;
        std::int32_t rate;
        std::int32_t offset;
        std::int32_t expected;
    };
    const Row rows[] = {
        { 1234.0f / 48.0f, 48000, 0, 1232 },  // 1234 samples play at 1232
        { 1.0f, 48000, -512, 0 },             // 48 - 512 is negative: delay 0
        { 10.0f, 44100, -512, 0 },            // 441 - 512
        { 30.0f, 44100, -512, 808 },          // 1323 - 512 = 811
        { 20.0f, 96000, -1024, 896 },         // 1920 - 1024
        { 9.622f, 48000, -512, 0 },           // 461.856 rounds to 462, still below the latency
        { 300.0f, 192000, -2048, 55552 },     // 57600 - 2048
        { 0.0f, 48000, 0, 0 },
        { -2.0f, 48000, 0, 0 },               // a negative builder delay clamps at 0
        { 1235.9f / 48.0f, 48000, 3, 1236 },  // 1235.9 rounds to 1236, + 3 = 1239
    };

    for (const auto& row : rows)
    {
        ReflectionTapList taps;
        taps.add ({ -0.25f, row.delayMs });
        const auto sampleTaps = tapsToSampleTaps (taps, row.rate, row.offset);
        ASSERT_EQ (sampleTaps.size(), 1u);
        EXPECT_EQ (sampleTaps[0].delay, row.expected) << row.delayMs << " ms at " << row.rate;
        EXPECT_EQ (sampleTaps[0].gain, -0.25f);
    }

    ReflectionTapList many;
    for (int i = 0; i < 5; ++i)
        many.add ({ (float) i, 10.0f * (float) i });
    const auto converted = tapsToSampleTaps (many, 48000, 0);
    ASSERT_EQ (converted.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (converted[(size_t) i].gain, (float) i) << "order kept";
        EXPECT_EQ (converted[(size_t) i].delay, 480 * i);
    }
}

TEST (TapSetExchange, OnlyTheNewestOfSeveralPostsDuringACrossFadeIsFadedTo)
{
    TapSetExchange exchange;
    exchange.setFadeLength (1024);
    EXPECT_EQ (exchange.getFadeCounter(), -1);
    EXPECT_TRUE (exchange.getCurrent().empty());

    exchange.post (oneTap (4));
    takeClean (exchange, "take");
    ASSERT_EQ (exchange.getFadeCounter(), 1024);
    EXPECT_EQ (exchange.getNext()[0].delay, 4);

    // Three posts while the fade runs: none is taken, each replaces the one before.
    for (std::int32_t d : { 8, 12, 16 })
    {
        exchange.post (oneTap (d));
        takeClean (exchange, "during the fade");
        EXPECT_EQ (exchange.getFadeCounter(), 1024);
        EXPECT_EQ (exchange.getNext()[0].delay, 4);
    }

    // The fade ends: the set faded to is in force, then the newest waiting one is taken.
    exchange.setFadeCounter (0);
    takeClean (exchange, "end and take");
    EXPECT_EQ (exchange.getCurrent()[0].delay, 4);
    ASSERT_EQ (exchange.getFadeCounter(), 1024);
    EXPECT_EQ (exchange.getNext()[0].delay, 16);
    EXPECT_FALSE (exchange.isPending());

    exchange.setFadeCounter (0);
    takeClean (exchange, "end");
    EXPECT_EQ (exchange.getFadeCounter(), -1);
    EXPECT_EQ (exchange.getCurrent()[0].delay, 16);
}

TEST (TapSetExchange, RetiredSetsAreFreedByTheNextPostNotByTheAudioThread)
{
    TapSetExchange exchange;
    exchange.setFadeLength (8);

    // Two sets retire between two posts: the first empty set and A.
    exchange.post (oneTap (4));
    takeClean (exchange, "take A");
    exchange.post (oneTap (8));
    exchange.setFadeCounter (0);
    takeClean (exchange, "end A, take B");
    EXPECT_EQ (exchange.getCurrent()[0].delay, 4);
    exchange.setFadeCounter (0);
    takeClean (exchange, "end B");
    EXPECT_EQ (exchange.getFadeCounter(), -1);
    EXPECT_EQ (exchange.getCurrent()[0].delay, 8);

    // The message thread's next post frees both (and allocates the new set).
    tmvtest::AudioThreadGuard messageSide;
    exchange.post (oneTap (12));
    messageSide.disarm();
    EXPECT_GE (messageSide.getDeallocations(), 2) << messageSide.describe();

    takeClean (exchange, "take C");
    EXPECT_EQ (exchange.getNext()[0].delay, 12);
}

TEST (TapSetExchange, ResetPutsTheNewestSetInForceWithoutAFade)
{
    struct Row
    {
        const char* what;
        bool fading;
        bool posted;
        std::int32_t expected;
    };
    const Row rows[] = {
        { "idle, nothing waiting", false, false, 4 },
        { "idle, a set waiting", false, true, 8 },
        { "fading, nothing waiting", true, false, 8 },
        { "fading, a set waiting", true, true, 12 },
    };

    for (const auto& row : rows)
    {
        TapSetExchange exchange;
        exchange.post (oneTap (4));
        exchange.reset();
        if (row.fading)
        {
            exchange.post (oneTap (8));
            exchange.takePending();
            ASSERT_GT (exchange.getFadeCounter(), 0) << row.what;
        }
        if (row.posted)
            exchange.post (oneTap (row.fading ? 12 : 8));

        exchange.reset();
        EXPECT_EQ (exchange.getFadeCounter(), -1) << row.what;
        EXPECT_FALSE (exchange.isPending()) << row.what;
        ASSERT_EQ (exchange.getCurrent().size(), 1u) << row.what;
        EXPECT_EQ (exchange.getCurrent()[0].delay, row.expected) << row.what;
        EXPECT_EQ (exchange.getCurrentSerial(), (std::uint64_t) row.expected / 4) << row.what; // posts 4, 8, 12

        exchange.takePending(); // nothing left to take
        EXPECT_EQ (exchange.getFadeCounter(), -1) << row.what;
    }
}

TEST (TapSetExchange, EveryPostedSetKeepsItsOwnSerialThroughTheFade)
{
    // Sets freed and posted again may share an address; their serials never repeat.
    TapSetExchange exchange;
    exchange.setFadeLength (4);
    EXPECT_EQ (exchange.getInForceSerial(), 0u);

    for (std::uint64_t serial = 1; serial <= 4; ++serial)
    {
        exchange.post (oneTap (4));
        takeClean (exchange, "take");
        EXPECT_EQ (exchange.getCurrentSerial(), serial - 1) << serial;
        EXPECT_EQ (exchange.getNextSerial(), serial) << serial;
        exchange.setFadeCounter (0); // the fade has run
        EXPECT_EQ (exchange.getInForceSerial(), serial) << serial;
        takeClean (exchange, "end of the fade");
        EXPECT_EQ (exchange.getFadeCounter(), -1) << serial;
        EXPECT_EQ (exchange.getInForceSerial(), serial) << serial;
        exchange.collectRetired();
    }
}

TEST (TapSetExchange, PostsWhileBlocksRunEndWithTheNewestSetInForce)
{
    // The message thread posts while an audio thread processes blocks; once the posts are done
    // the audio thread runs long enough for any waiting set to be faded to, then stops.
    const PlaybackConfiguration configuration (48000, 2, 2, 64);
    ReflectionTapRenderer renderer;
    renderer.setConfiguration (configuration);
    renderer.setMaxDelay (4096);
    renderer.setCrossFadeMode (false); // fades of 128 samples
    renderer.postTaps ({ { 0, 1.0f } });
    renderer.reset();

    const int posts = 300;
    std::atomic<bool> postsDone { false };
    std::atomic<long> blocks { 0 };
    bool clean = true;

    std::thread audio ([&] {
        std::vector<float> input (64, 1.0f), output (64, 0.0f);
        tmvtest::AudioThreadGuard guard;
        int after = 0;
        while (after < 16)
        {
            if (postsDone.load())
                ++after;
            renderer.process (input.data(), output.data(), 64);
            blocks.fetch_add (1);
        }
        guard.disarm();
        clean = guard.isClean();
    });

    for (int i = 1; i <= posts; ++i)
    {
        renderer.postTaps ({ { 4 * i, 1.0f } });
        // Let the audio side advance between some posts, so takes and retirements interleave.
        const auto seen = blocks.load();
        while (i % 10 == 0 && blocks.load() < seen + 3)
            std::this_thread::yield();
    }
    postsDone = true;
    audio.join();

    EXPECT_TRUE (clean);
    const auto& exchange = renderer.getExchange();
    EXPECT_FALSE (exchange.isPending());
    ASSERT_EQ (exchange.getInForce().size(), 1u);
    EXPECT_EQ (exchange.getInForce()[0].delay, 4 * posts);
}
