/*
 * Sums up the running, solo and mute states of the listed instances in three toggle buttons, and
 * writes a clicked button's new state back to all of them. Start-up, list changes and parameter
 * changes all end in handleParameterChanges, which recomputes the three states from the instances
 * instead of keeping counts. The watcher supplies the instances and tells which are gone; that
 * check and the access after it share one hold of the database lock.
 */
#include "ui/list/TmvListGlobalControls.h"

#include "core/PluginInstanceDatabase.h"
#include "state/ParameterTable.h"
#include "ui/base/ParameterWrite.h"

#include <algorithm>

namespace tmv
{
TmvListGlobalControls::TmvListGlobalControls (InstanceListWatcher& watcherToUse) : watcher (watcherToUse)
{
    for (auto* button : { static_cast<juce::Button*> (&onOffButton), static_cast<juce::Button*> (&soloButton),
                          static_cast<juce::Button*> (&muteButton) })
    {
        button->addListener (this);
        // The button flips its own state before buttonClicked runs, so the handler reads the new
        // state there.
        button->setClickingTogglesState (true);
        addAndMakeVisible (button);
    }

    soloButton.setButtonText ("S");
    muteButton.setButtonText ("M");
    // A key pressed after a click must not switch every instance again.
    keepFocusOffWhenClicked ({ &onOffButton, &soloButton, &muteButton });

    addParameterId (Parameters::solo.id);
    addParameterId (Parameters::mute.id);
    addParameterId (Parameters::bypass.id);
    // Registering comes before the first read, so a change made between the two is still reported.
    registerWithNewInstances();
    watcher.addSubscriber (this);
    handleParameterChanges();
}

TmvListGlobalControls::~TmvListGlobalControls()
{
    // Unsubscribing first means no list change can add this listener to a set again after
    // leaveAllLists.
    watcher.removeSubscriber (this);
    {
        // A set destroyed on another thread detaches itself under this lock.
        const juce::ScopedLock lock (PluginInstanceDatabase::getLock());
        leaveAllLists();
    }
    stopTimer();
}

void TmvListGlobalControls::resized()
{
    onOffButton.setTopLeftPosition (0, 0);
    muteButton.setTopLeftPosition (getWidth() - 29, 0);
    soloButton.setTopLeftPosition (muteButton.getX() - 25, 0);
}

void TmvListGlobalControls::registerWithNewInstances()
{
    // Dead entries go first: a new instance at the address of a gone one would otherwise pass as
    // known and never be followed.
    registered.erase (std::remove_if (registered.begin(), registered.end(),
                                      [] (const auto& entry) { return ! entry.second->load(); }),
                      registered.end());

    const juce::ScopedLock lock (PluginInstanceDatabase::getLock());

    for (auto* instance : watcher.getInstances())
    {
        if (watcher.isGone (*instance))
            continue;

        const auto known = std::any_of (registered.begin(), registered.end(),
                                        [instance] (const auto& entry) { return entry.first == instance; });

        if (! known)
        {
            instance->getParameterSet().getListeners().addListener (this);
            registered.emplace_back (instance, watcher.getLiveness (*instance));
        }
    }
}

void TmvListGlobalControls::handleParameterChanges()
{
    bool anySoloed = false, anyMuted = false, anyRunning = false;

    for (auto* instance : watcher.getInstances())
    {
        const juce::ScopedLock lock (PluginInstanceDatabase::getLock());

        if (watcher.isGone (*instance))
            continue;

        const auto& set = instance->getParameterSet();
        anySoloed = anySoloed || set.getBool (Parameters::solo);
        anyMuted = anyMuted || set.getBool (Parameters::mute);
        // Bypass counts inverted: with one instance bypassed and one running, the on/off button is
        // lit.
        anyRunning = anyRunning || ! set.getBool (Parameters::bypass);

        if (anySoloed && anyMuted && anyRunning)
            break;
    }

    // No notification here: it would reach buttonClicked and write the summary into every
    // instance, so one soloed instance would solo them all.
    onOffButton.setToggleState (anyRunning, juce::dontSendNotification);
    soloButton.setToggleState (anySoloed, juce::dontSendNotification);
    muteButton.setToggleState (anyMuted, juce::dontSendNotification);
}

void TmvListGlobalControls::instanceListChanged (const juce::Array<PluginInstance*>&)
{
    registerWithNewInstances();
    handleParameterChanges();
}

void TmvListGlobalControls::setForAllInstances (std::int32_t id, bool value)
{
    for (auto* instance : watcher.getInstances())
    {
        const juce::ScopedLock lock (PluginInstanceDatabase::getLock());

        if (! watcher.isGone (*instance))
            writeParameter (instance->getParameterSet(), id, value);
    }
}

void TmvListGlobalControls::buttonClicked (juce::Button* button)
{
    // A lit button means running, so its state is inverted for bypass. If one of three instances
    // is soloed, "S" is lit, and a click clears solo in all three.
    if (button == &onOffButton)
        setForAllInstances (Parameters::bypass.id, ! onOffButton.getToggleState());
    else if (button == &soloButton)
        setForAllInstances (Parameters::solo.id, soloButton.getToggleState());
    else if (button == &muteButton)
        setForAllInstances (Parameters::mute.id, muteButton.getToggleState());
}
} // namespace tmv
