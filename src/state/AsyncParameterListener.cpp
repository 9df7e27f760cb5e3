#include "state/AsyncParameterListener.h"

namespace tmv
{
AsyncParameterListener::AsyncParameterListener()
{
    startTimer (intervalMs);
}

AsyncParameterListener::~AsyncParameterListener()
{
    stopTimer();
    // Leave the lists while this part still answers parametersChanged for other threads.
    leaveAllLists();
}

void AsyncParameterListener::parametersChanged()
{
    dirty.exchange (1);
}

void AsyncParameterListener::timerCallback()
{
    std::int32_t expected = 1;

    if (dirty.compare_exchange_strong (expected, 0))
        handleParameterChanges();
}
} // namespace tmv
