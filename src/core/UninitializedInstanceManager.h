#pragma once

#include "core/PluginInstanceDatabase.h"
#include "stage/geometry/Geometry.h"
#include "state/AsyncParameterListener.h"

#include <atomic>

namespace tmv
{
class ParameterSet;

/** Gives every newly registered instance a starting place on the stage one metre from the
    instance registered before it: walking to the right edge, one metre back (forward at the back
    edge), to the left edge, and so on. The first instance and an instance following a removed
    reference keep their own "Sound Source Setup".

    Threading: instanceAdded and instanceRemoved run on the thread that constructs or destroys a
    processor, under the database lock; the stage of the current "Room ID" is re-read on the
    message thread (100 ms timer) and stored under a lock of its own. */
class UninitializedInstanceManager : public PluginInstanceDatabase::Listener,
                                     public AsyncParameterListener
{
public:
    /** Joins the database's listeners, follows 'RoID' of the global set and reads its stage. */
    UninitializedInstanceManager (PluginInstanceDatabase& database, ParameterSet& globalParameters);
    ~UninitializedInstanceManager() override;

    /** Places the new instance next to the last added one, then remembers it. */
    void instanceAdded (PluginInstance& instance) override;

    /** Forgets the last added instance (direction back to +x) when it is the one removed. */
    void instanceRemoved (PluginInstance& instance) override;

    /** Stores the stage of the room that "Room ID" names (Concert Hall A for an unknown code). */
    void handleParameterChanges() override;

    StageSize getStage() const;
    /** 0 while placing towards +x, 1 towards -x. */
    int getDirection() const noexcept { return direction; }
    PluginInstance* getLastAdded() const noexcept { return lastAdded; }

private:
    PluginInstanceDatabase& database;
    PluginInstance* lastAdded = nullptr;
    ParameterSet& globalParameters;
    StageSize stage { 50.0, 50.0, 20.0, 25.0 };
    int direction = 0;
    juce::CriticalSection stageLock;

    JUCE_DECLARE_NON_COPYABLE (UninitializedInstanceManager)
};
} // namespace tmv
