#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
// The platform's one-message dispatch (juce_events, Linux): what runDispatchLoopUntil is made of,
// which the build leaves out with modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tmvtest
{
/** Dispatches messages on the calling (message) thread for the given time in ms. Header-only, so
    that the integration tests and the benchmarks, which do not link the support library, dispatch
    the same way. */
inline void runDispatchLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounterHiRes() < end);
}
} // namespace tmvtest
