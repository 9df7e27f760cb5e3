#include "state/MessageThreadHold.h"
#include "core/PluginInstanceDatabase.h"
#include "core/TmvAudioProcessor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace tmv;

namespace
{
/** Runs the work on a thread of its own while this (message) thread delivers messages. */
void onWorkerWhilePumping (const std::function<void()>& work)
{
    std::atomic<bool> finished { false };
    std::thread worker ([&] {
        work();
        finished = true;
    });
    tmvtest::pumpMessagesUntil ([&] { return finished.load(); }, 10000);
    worker.join();
}

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST (MessageThreadHold, FromAnotherThreadTheMessageThreadWaitsUntilTheRelease)
{
    MessageThreadHold::resetGivenUp();
    std::atomic<bool> delivered { false };
    bool heldResult = false, deliveredWhileHeld = true;

    onWorkerWhilePumping ([&] {
        MessageThreadHold hold;
        heldResult = hold.hold();
        juce::MessageManager::callAsync ([&] { delivered = true; });
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        deliveredWhileHeld = delivered.load();
        hold.release();
    });

    EXPECT_TRUE (heldResult);
    EXPECT_FALSE (deliveredWhileHeld) << "a message was delivered while the message thread was held";
    EXPECT_TRUE (tmvtest::pumpMessagesUntil ([&] { return delivered.load(); }, 2000));
    EXPECT_FALSE (MessageThreadHold::hasGivenUp());
}

TEST (MessageThreadHold, OnTheMessageThreadThereIsNothingToWaitFor)
{
    MessageThreadHold hold;
    EXPECT_TRUE (hold.hold());
    EXPECT_FALSE (hold.isHeld()) << "nothing to hold on the message thread itself";
}

TEST (MessageThreadHold, WithoutAMessageLoopItGivesUpAfterTheTimeOutOnceThenAtOnce)
{
    MessageThreadHold::resetGivenUp();
    bool first = true, second = true;
    double firstMs = 0.0, secondMs = 0.0;

    // This (message) thread only waits for the worker: nobody delivers messages meanwhile.
    std::thread worker ([&] {
        auto start = std::chrono::steady_clock::now();
        first = MessageThreadHold().hold();
        firstMs = millisecondsSince (start);
        start = std::chrono::steady_clock::now();
        second = MessageThreadHold().hold();
        secondMs = millisecondsSince (start);
    });
    worker.join();

    EXPECT_FALSE (first);
    EXPECT_FALSE (second);
    // Bounded, not a measurement: the first gives up after its time-out, the second does not wait.
    EXPECT_LT (firstMs, 25.0 * MessageThreadHold::timeoutMs);
    EXPECT_LT (secondMs, (double) MessageThreadHold::timeoutMs) << "a second wait after a time-out";
    EXPECT_TRUE (MessageThreadHold::hasGivenUp());

    // The abandoned request is delivered later and does nothing.
    tmvtest::pumpMessages (20);
    MessageThreadHold::resetGivenUp();
}

TEST (MessageThreadHold, InstancesDestroyedOnAHostThreadWhileTheirTimersRun)
{
    // As an LV2 host does: instances are created on one thread and destroyed on another while the
    // plug-in's message thread keeps running their timers (parameter listeners, render frames,
    // the ensemble's pipeline). The last one takes the ensemble with it.
    MessageThreadHold::resetGivenUp();

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        std::vector<std::unique_ptr<juce::AudioProcessor>> instances;
        for (int k = 0; k < 3; ++k)
        {
            instances.emplace_back (tmv::createTmvAudioProcessor());
            instances.back()->prepareToPlay (48000.0, 256);
        }
        tmvtest::pumpMessages (300); // frames are rendered and applied, timers run

        onWorkerWhilePumping ([&] {
            for (auto& instance : instances)
                instance.reset();
        });

        EXPECT_EQ (getPluginInstanceDatabase(), nullptr) << "the last instance took the ensemble with it";
    }

    EXPECT_FALSE (MessageThreadHold::hasGivenUp());
}
