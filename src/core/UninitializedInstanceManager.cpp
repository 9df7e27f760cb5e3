/*
 * Walks new instances across the stage in a zigzag: a newcomer copies the setup of the instance
 * added before it and moves one metre sideways, or one metre in depth at a side edge. The database
 * callbacks drive the walk through lastAdded and direction, while a change of room only replaces
 * the box that the next placement reads.
 */
#include "core/UninitializedInstanceManager.h"

#include "stage/rooms/TmvRoom.h"
#include "stage/sources/SoundSourceSetup.h"
#include "state/ParameterSet.h"

namespace tmv
{
namespace
{
constexpr auto roomId = fourCharCode ("RoID");
constexpr auto soundSourceSetupId = fourCharCode ("SSSe");
} // namespace

UninitializedInstanceManager::UninitializedInstanceManager (PluginInstanceDatabase& databaseToUse,
                                                            ParameterSet& globalParametersToUse)
    : database (databaseToUse), globalParameters (globalParametersToUse)
{
    database.addListener (this);
    addParameterId (roomId);
    globalParameters.getListeners().addListener (this);
    handleParameterChanges();
}

UninitializedInstanceManager::~UninitializedInstanceManager()
{
    database.removeListener (this);
    // A timer callback after this body would reach an override whose stageLock is already being
    // destroyed.
    stopTimer();
    leaveAllLists();
}

void UninitializedInstanceManager::handleParameterChanges()
{
    const auto newStage = getRoom (globalParameters.getInt (roomId)).getStageSize();
    const juce::ScopedLock sl (stageLock);
    stage = newStage;
}

StageSize UninitializedInstanceManager::getStage() const
{
    const juce::ScopedLock sl (stageLock);
    return stage;
}

void UninitializedInstanceManager::instanceAdded (PluginInstance& instance)
{
    if (lastAdded == nullptr)
    {
        lastAdded = &instance;
        return;
    }

    const auto box = getStage();
    SoundSourceSetup setup;
    // Only the position changes below, so the new instance also takes over whatever else its
    // predecessor's setup carries.
    setup.fromVar (lastAdded->getParameterSet().getValue (soundSourceSetupId));
    const auto p = setup.constrainedPosition (box);

    // Single precision, one addition per step, in this order (m).
    const auto halfWidth = (float) (box.width * 0.5);
    const auto negHalfWidth = (float) (box.width * -0.5);
    const auto backLimit = (float) (box.depth - box.frontOffset);
    float x = 0.0f, y = p.y;

    auto stepInDepth = [&] {
        y = p.y + 1.0f;

        if (y > backLimit)
            y = y - 2.0f;
    };

    if (direction == 0)
    {
        x = p.x + 1.0f;

        if (x > halfWidth)
        {
            // With halfWidth 25 and p.x 24.5, x reaches 25.5 and returns to 24.5, so the turn
            // changes only the depth.
            x = x - 1.0f;
            stepInDepth();
            direction = 1;
        }
    }
    else
    {
        x = p.x - 1.0f;

        if (x < negHalfWidth)
        {
            x = x + 1.0f;
            stepInDepth();
            direction = 0;
        }
    }

    setup.setPosition ({ x, y, p.z });
    // The steps above never test the front edge, so the new position is constrained once more.
    setup.setPosition (setup.constrainedPosition (box));

    auto& target = instance.getParameterSet();
    target.setValue (soundSourceSetupId, setup.toVar());
    lastAdded = &instance;
}

void UninitializedInstanceManager::instanceRemoved (PluginInstance& instance)
{
    if (&instance != lastAdded)
        return;

    lastAdded = nullptr;
    direction = 0;
}
} // namespace tmv
