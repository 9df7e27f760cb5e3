#pragma once

#include "support/DispatchLoop.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace tmvtest
{
/** The private home folder every test process runs in (HOME and the XDG folders point into it). */
juce::File testHome();

/** Runs the JUCE message loop on the calling (message) thread for up to the given time in ms,
    returning early once the predicate holds. Returns the predicate's last value. */
bool pumpMessagesUntil (std::function<bool()> predicate, int timeoutMs);

/** Runs the JUCE message loop for the given time in ms. */
void pumpMessages (int milliseconds);

/** Delivers every message already posted to the message queue, without waiting for timers. */
void drainMessageQueue();
} // namespace tmvtest
