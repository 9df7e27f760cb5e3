#include "audio/path/LevelBroadcaster.h"

#include <cmath>

namespace tmv
{
float LevelBroadcaster::getValue (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, 2) ? values[index].load (std::memory_order_relaxed) : 0.0f;
}

void LevelBroadcaster::publish (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (! isListened())
        return;

    const auto cleared = buffer.hasBeenCleared();

    for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
    {
        float peak = 0.0f;

        if (! cleared && n > 0)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (c), n);
            peak = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
        }

        values[c].store (peak, std::memory_order_relaxed);
    }

    setNewData();
}

LevelListener::LevelListener()
{
    startTimer (intervalMs);
}

LevelListener::~LevelListener()
{
    stopTimer();
    disconnect();
}

float LevelListener::getLevel (int index) const noexcept
{
    if (! isConnected() || stale)
        return 0.0f;

    if (auto* levels = dynamic_cast<const LevelBroadcaster*> (getBroadcaster()))
        return levels->getValue (index);

    return 0.0f;
}

void LevelListener::timerCallback()
{
    if (! isConnected())
        return;

    // Stale means no block since this listener's own previous tick: with the flag alone, a second
    // display of the same instance ticking a few ms after the first found it taken and fell to
    // the floor on most ticks.
    stale = ! takeNewPublications();
    levelsChanged();
    takeNewData();
}
} // namespace tmv
