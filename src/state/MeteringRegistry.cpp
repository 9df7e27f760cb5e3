/*
 * Pairs listeners with broadcasters by name and keeps the lists of both, along with the signal
 * analysers. connectListener gives a listener its two pointers and marks the broadcaster as
 * listened; from then on the listener polls the broadcaster directly, without the registry's lock.
 * disconnectListener ends the listening once no listener of that name is left in the list. Because
 * the registry owns none of these objects, removing a broadcaster or destroying the registry
 * clears the pointers of the affected listeners still in its list.
 */
#include "state/MeteringRegistry.h"

#include "state/ParameterDescriptor.h"

namespace tmv
{
const juce::String& outputLevelMeteringName()
{
    // Built on the first call, so objects constructed during static initialisation can use it in
    // any order.
    static const juce::String name ("OLev");
    return name;
}

MeteringBroadcaster::MeteringBroadcaster()
    : name (outputLevelMeteringName())
{
}

MeteringBroadcaster::~MeteringBroadcaster() = default;

//==============================================================================
MeteringListener::MeteringListener()
    : name (outputLevelMeteringName())
{
}

MeteringListener::~MeteringListener()
{
    // The registry holds a plain pointer to this listener, which has to leave the list before the
    // object goes.
    disconnect();
}

void MeteringListener::disconnect()
{
    if (registry != nullptr)
        registry->disconnectListener (this);
}

bool MeteringListener::takeNewData() noexcept
{
    return broadcaster != nullptr && broadcaster->takeNewData();
}

bool MeteringListener::hasNewData() const noexcept
{
    return broadcaster != nullptr && broadcaster->hasNewData();
}

bool MeteringListener::takeNewPublications() noexcept
{
    if (broadcaster == nullptr)
        return false;

    const auto published = broadcaster->getPublicationCount();
    // Compared for inequality, so a wrap from 4294967295 to 0 still counts as new. Going from 4 to
    // 7 publications answers true once, not three times.
    const auto isNew = published != seenPublications;
    seenPublications = published;
    return isNew;
}

//==============================================================================
MeteringRegistry::MeteringRegistry() = default;

MeteringRegistry::~MeteringRegistry()
{
    const juce::ScopedLock sl (lock);

    for (auto* listener : listeners)
    {
        listener->registry = nullptr;
        listener->broadcaster = nullptr;
    }
}

void MeteringRegistry::addBroadcaster (MeteringBroadcaster* broadcaster)
{
    const juce::ScopedLock sl (lock);
    broadcasters.add (broadcaster);
}

void MeteringRegistry::removeBroadcaster (MeteringBroadcaster* broadcaster)
{
    const juce::ScopedLock sl (lock);
    broadcasters.removeFirstMatchingValue (broadcaster);

    // Runs backwards because remove shifts the later entries down, and those have been visited
    // already.
    for (int i = listeners.size(); --i >= 0;)
    {
        auto* listener = listeners.getUnchecked (i);

        if (listener->broadcaster == broadcaster)
        {
            listener->registry = nullptr;
            listener->broadcaster = nullptr;
            listeners.remove (i);
        }
    }
}

void MeteringRegistry::connectListener (MeteringListener* listener)
{
    const juce::ScopedLock sl (lock);

    for (auto* broadcaster : broadcasters)
    {
        if (broadcaster->getName() == listener->getName())
        {
            broadcaster->setListened (true);
            listener->registry = this;
            listener->broadcaster = broadcaster;
            // Starts from the current count, so values published before the connection are not
            // reported as new.
            listener->seenPublications = broadcaster->getPublicationCount();
            listeners.add (listener);
            return;
        }
    }
}

void MeteringRegistry::disconnectListener (MeteringListener* listener)
{
    const juce::ScopedLock sl (lock);
    // Taken out first, so the loop below finds only the remaining listeners: when the first of two
    // leaves, the broadcaster stays listened.
    listeners.removeFirstMatchingValue (listener);

    for (auto* other : listeners)
        if (other->getName() == listener->getName())
            return;

    // The pointer is null for a listener that found no broadcaster or whose broadcaster was
    // removed.
    if (listener->broadcaster != nullptr)
        listener->broadcaster->setListened (false);
}

void MeteringRegistry::addSignalListener (MeteringSignalListener* listener)
{
    const juce::ScopedLock sl (lock);
    signalListeners.add (listener);
}

void MeteringRegistry::removeSignalListener (MeteringSignalListener* listener)
{
    const juce::ScopedLock sl (lock);
    signalListeners.removeFirstMatchingValue (listener);
}

void MeteringRegistry::startSignalListeners()
{
    // Copied first: an analyser may register or leave from inside start.
    juce::Array<MeteringSignalListener*> toStart;

    {
        const juce::ScopedLock sl (lock);
        toStart = signalListeners;
    }

    // start runs outside the lock and on the copy, so changes to signalListeners do not disturb
    // this loop.
    for (auto* listener : toStart)
        if (listener->getId() == fourCharCode ("IODe"))
            listener->start();
}

void MeteringRegistry::stopSignalListeners (std::int32_t id)
{
    // Copied first, as for start.
    juce::Array<MeteringSignalListener*> toStop;

    {
        const juce::ScopedLock sl (lock);
        toStop = signalListeners;
    }

    for (auto* listener : toStop)
        if (listener->getId() == id)
            listener->stop();
}

bool MeteringRegistry::isSignalListenerRunning (std::int32_t id) const
{
    // Held while the analysers are asked, so another thread cannot change the list midway.
    const juce::ScopedLock sl (lock);

    for (auto* listener : signalListeners)
        if (listener->getId() == id && listener->isRunning())
            return true;

    return false;
}

bool MeteringRegistry::isSignalListenerWaiting (std::int32_t id) const
{
    const juce::ScopedLock sl (lock);

    for (auto* listener : signalListeners)
        if (listener->getId() == id && listener->isRunning() && listener->isWaitingForSignal())
            return true;

    return false;
}

int MeteringRegistry::getNumBroadcasters() const
{
    const juce::ScopedLock sl (lock);
    return broadcasters.size();
}

int MeteringRegistry::getNumListeners() const
{
    const juce::ScopedLock sl (lock);
    return listeners.size();
}

int MeteringRegistry::getNumSignalListeners() const
{
    const juce::ScopedLock sl (lock);
    return signalListeners.size();
}
} // namespace tmv
