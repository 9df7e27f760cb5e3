#pragma once

#include "audio/path/EnsembleServices.h"
#include "audio/reflections/SharedReflectionTables.h"
#include "core/GlobalPluginProcessor.h"
#include "core/SoloManager.h"
#include "core/UninitializedInstanceManager.h"
#include "stage/render/RoomRenderPipeline.h"
#include "state/ParameterSet.h"
#include "state/TmvGlobalSettings.h"

namespace tmv
{
class PluginInstanceDatabase;

/** The ensemble's global processor: one per process while any instance exists, owned by the
    instance database and created and destroyed under the database lock, on the thread that
    creates the first processor or destroys the last. Holds the user's settings, the global
    ParameterSet (whose state-chunk part is skipped when it equals the one read last), the solo
    manager and the placement of new instances. Its members are destroyed in reverse order. */
class TmvGlobalProcessor : public GlobalPluginProcessor,
                           public EnsembleServices
{
public:
    /** Settings, global set, the room render pipeline (which registers the nine global
        parameters and renders once), skip-unchanged, solo manager, placement manager, and last the
        vector library's processor class (its status is not needed: the class stands either way). */
    explicit TmvGlobalProcessor (PluginInstanceDatabase& database);
    ~TmvGlobalProcessor() override;

    void writeState (juce::OutputStream& output) override;
    bool readState (const void* data, std::size_t numBytes) override;
    ParameterSet& getGlobalParameters() noexcept override { return globalParameters; }

    TmvGlobalSettings& getSettings() noexcept { return settings; }
    SoloManager& getSoloManager() noexcept { return soloManager; }
    UninitializedInstanceManager& getPlacementManager() noexcept { return placementManager; }
    RoomRenderPipeline& getRenderPipeline() noexcept override { return renderPipeline; }
    SoloState& getSoloState() noexcept override { return soloManager; }
    /** The reflection tables every instance's renderers share; instances keep it alive as long as
        they use it, past this processor if they must. */
    const std::shared_ptr<SharedReflectionTables>& getReflectionTables() const noexcept override { return reflectionTables; }

    /** The editor hands in the function that frees its process-wide images and typeface; the
        destructor calls it first. Message thread (the editor's constructor); null clears it. */
    void setGuiResourceReleaser (void (*releaser)()) noexcept { guiResourceReleaser = releaser; }

private:
    TmvGlobalSettings settings;
    ParameterSet globalParameters;
    RoomRenderPipeline renderPipeline;
    SoloManager soloManager;
    UninitializedInstanceManager placementManager;
    std::shared_ptr<SharedReflectionTables> reflectionTables = std::make_shared<SharedReflectionTables>();
    void (*guiResourceReleaser)() = nullptr;

    JUCE_DECLARE_NON_COPYABLE (TmvGlobalProcessor)
};
} // namespace tmv
