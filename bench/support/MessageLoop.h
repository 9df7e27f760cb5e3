#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The platform's one-message dispatch (juce_events, Linux): what runDispatchLoopUntil is made of,
// which the build leaves out with modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tmvbench
{
/** Dispatches messages on the calling (message) thread for the given time in ms. */
inline void dispatchMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounterHiRes() < end);
}
} // namespace tmvbench
