#pragma once

#include "core/PluginInstanceDatabase.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace tmv
{
/** An editor's current instance of the ensemble, falling back to the editor's own instance when
    the current one leaves or an absent one is selected.

    Threading: select, the listener list and the listeners' selectionChanged run on the message
    thread. instanceRemoved may come from any thread that destroys a processor (under the database
    lock): it stores the fallback in the atomic at once, so no reader ever sees the leaving
    instance again, and posts the listeners' call to the message thread. */
class PluginInstanceSelection : public PluginInstanceDatabase::Listener,
                                private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The current instance changed. Message thread. */
        virtual void selectionChanged() = 0;
    };

    /** Current = default instance; appends itself to the database's listeners. */
    PluginInstanceSelection (PluginInstanceDatabase& database, PluginInstance& defaultInstance);
    ~PluginInstanceSelection() override;

    /** An instance of the list becomes current (listeners told unless it already was); any other
        makes the default current and always tells the listeners. Message thread; the check and
        the store happen under the database lock, so a concurrent removal cannot slip between. */
    void select (PluginInstance* instance);

    /** The current instance left: the default becomes current at once and the listeners are
        told later, on the message thread. Any thread, under the database lock. */
    void instanceRemoved (PluginInstance& instance) override;

    /** Appends unless already there. Message thread. */
    void addListener (Listener* listener);
    /** Removes the first occurrence. Message thread. */
    void removeListener (Listener* listener);
    /** Tells every listener selectionChanged. Message thread. */
    void notifyListeners();

    /** Never null; any thread. */
    PluginInstance* getCurrentInstance() const noexcept { return current.load(); }
    PluginInstance& getDefaultInstance() const noexcept { return defaultInstance; }

private:
    void handleAsyncUpdate() override;

    PluginInstanceDatabase& database;
    PluginInstance& defaultInstance;
    std::atomic<PluginInstance*> current;
    juce::Array<Listener*> listeners;
    static_assert (std::atomic<PluginInstance*>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (PluginInstanceSelection)
};
} // namespace tmv
