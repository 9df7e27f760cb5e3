#include "audio/path/AudioSignalPath.h"

namespace tmv
{
AudioSignalPath::InitializationThread::InitializationThread (AudioSignalPath& holderToUse)
    : juce::Thread (AudioSignalPath::threadName), holder (holderToUse)
{
}

void AudioSignalPath::InitializationThread::run()
{
    for (;;)
    {
        holder.wakeUp.wait();

        if (threadShouldExit())
            return;

        holder.handleRequest();
    }
}

AudioSignalPath::AudioSignalPath (juce::AudioProcessor& ownerToUse)
    : owner (ownerToUse)
{
    // High priority: while this thread re-prepares or resets the path the instance plays without
    // it, so the work must not wait behind the machine's ordinary threads.
    thread.startThread (juce::Thread::Priority::high);
}

AudioSignalPath::~AudioSignalPath()
{
    shutdown();
}

void AudioSignalPath::shutdown()
{
    thread.signalThreadShouldExit();
    wakeUp.post();
    // No time-out: a re-preparation is never cut off; it ends on its own.
    thread.waitForThreadToExit (-1);
}

void AudioSignalPath::setSignalPath (std::unique_ptr<AudioProcessingComponent> newPath)
{
    std::unique_ptr<AudioProcessingComponent> previous;

    {
        const juce::ScopedLock sl (lock);
        owner.suspendProcessing (true);

        if (newPath.get() == path.get())
            newPath.release();
        else
            previous = std::exchange (path, std::move (newPath));

        if (path != nullptr && built.isComplete())
        {
            path->setConfiguration (built);
            path->prepare (built);
        }

        owner.suspendProcessing (false);
    }
}

void AudioSignalPath::prepareToPlay (double sampleRate, int estimatedSamplesPerBlock, int numInputs, int numOutputs)
{
    const juce::ScopedLock sl (lock);
    wanted.setSampleRate ((std::int32_t) sampleRate);
    wanted.setNumInputs (numInputs);
    wanted.setNumOutputs (numOutputs);
    wanted.raiseBlockSize (estimatedSamplesPerBlock);

    if (wanted.isComplete() && ! built.isSufficientFor (wanted))
    {
        const PlaybackConfiguration snapshot (wanted.getSampleRate(), wanted.getNumInputs(),
                                              wanted.getNumOutputs(), wanted.getBlockSize());
        rebuildLocked (snapshot);
    }

    if (path != nullptr)
        path->reset();
}

void AudioSignalPath::numChannelsChanged (int numInputs, int numOutputs)
{
    const juce::ScopedLock sl (lock);
    wanted.setNumInputs (numInputs);
    wanted.setNumOutputs (numOutputs);

    if (wanted.isComplete() && ! built.isSufficientFor (wanted))
        startRebuild();
}

void AudioSignalPath::reset()
{
    const juce::ScopedLock sl (lock);

    if (path != nullptr)
        path->reset();

    processedSinceReset.store (false);
}

bool AudioSignalPath::applyCurrentState()
{
    // A path already playing follows a restored state through its timers and ramps instead.
    if (processedSinceReset.load() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return false;

    // Lock order: message manager, holder, callback lock.
    const juce::MessageManagerLock messageManagerLock;
    if (! messageManagerLock.lockWasGained())
        return false; // the message loop is going away: the timers will not run either

    const juce::ScopedLock sl (lock);

    if (path == nullptr || ! built.isComplete() || processedSinceReset.load())
        return false;

    owner.suspendProcessing (true);
    path->applyCurrentState();
    owner.suspendProcessing (false);
    return true;
}

bool AudioSignalPath::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    const int chunk = built.getBlockSize();

    if (path == nullptr || ! built.isComplete() || chunk < 1)
        return false;

    if (buffer.getNumChannels() < juce::jmax (built.getNumInputs(), built.getNumOutputs()))
        return false;

    if (numSamples <= chunk)
    {
        path->process (buffer, buffer, numSamples);
    }
    else
    {
        // A host block longer than prepared (LV2 allows it) is processed in chunks of the
        // prepared size, in order and in place: the rings run on as for any other blocks, and
        // nothing is prepared again. The views refer to the host's channels (no allocation for
        // up to 32 channels).
        const int numChannels = buffer.getNumChannels();
        auto* const* channels = buffer.getArrayOfWritePointers();

        for (int start = 0; start < numSamples; start += chunk)
        {
            const int length = juce::jmin (chunk, numSamples - start);
            juce::AudioBuffer<float> view (channels, numChannels, start, length);
            path->process (view, view, length);
        }
    }

    if (! processedSinceReset.load (std::memory_order_relaxed))
        processedSinceReset.store (true, std::memory_order_relaxed);

    return true;
}

bool AudioSignalPath::rebuild (const PlaybackConfiguration& configuration)
{
    if (! configuration.isComplete())
        return false;

    const juce::ScopedLock sl (lock);
    rebuildLocked (configuration);
    return true;
}

bool AudioSignalPath::startRebuild() noexcept
{
    if (! wanted.isComplete())
        return false;

    if (! requestPending.exchange (true))
    {
        postedRequests.fetch_add (1);
        wakeUp.post();
    }

    return true;
}

void AudioSignalPath::rebuildLocked (const PlaybackConfiguration& configuration)
{
    owner.suspendProcessing (true);

    if (path != nullptr)
        path->reset();

    built.copyFrom (configuration);
    processedSinceReset.store (false);

    if (path != nullptr)
    {
        path->setConfiguration (built);
        path->prepare (built);
    }

    owner.suspendProcessing (false);
    rebuilds.fetch_add (1);
}

void AudioSignalPath::requestReset() noexcept
{
    if (! resetPending.exchange (true))
    {
        postedRequests.fetch_add (1);
        wakeUp.post();
    }
}

void AudioSignalPath::handleRequest()
{
    // Cleared before the wanted configuration is read, so a request made after this point
    // is seen by the next wake-up and not lost.
    requestPending.store (false);

    {
        const juce::ScopedLock sl (lock);

        // The owner does not process the path while the reset is pending, so it runs without
        // suspending processing (which would silence the owner's bypassed blocks meanwhile).
        if (resetPending.load (std::memory_order_acquire))
        {
            if (path != nullptr)
                path->reset();

            processedSinceReset.store (false);
            resetPending.store (false, std::memory_order_release);
        }
        const PlaybackConfiguration snapshot (wanted.getSampleRate(), wanted.getNumInputs(),
                                              wanted.getNumOutputs(), wanted.getBlockSize());

        if (snapshot.isComplete() && ! built.isSufficientFor (snapshot))
            rebuildLocked (snapshot);
    }

    handledRequests.fetch_add (1);
    requestHandled.signal();
}

bool AudioSignalPath::waitUntilIdle (int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (handledRequests.load() < postedRequests.load())
    {
        const auto left = (int) (end - juce::Time::getMillisecondCounterHiRes());

        if (left <= 0 || ! requestHandled.wait (left))
            return handledRequests.load() >= postedRequests.load();
    }

    return true;
}
} // namespace tmv
