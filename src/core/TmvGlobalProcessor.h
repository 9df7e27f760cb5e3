#pragma once

#include "core/GlobalPluginProcessor.h"
#include "core/ParameterSet.h"
#include "core/TmvGlobalSettings.h"

namespace tmv
{
/** The ensemble's global processor: one per process while any instance exists, owned by the
    instance database and created and destroyed under the database lock (message thread).
    Holds the user's settings and the global ParameterSet, whose state-chunk part is skipped
    when it equals the one read last. */
class TmvGlobalProcessor : public GlobalPluginProcessor
{
public:
    TmvGlobalProcessor();
    ~TmvGlobalProcessor() override;

    void writeState (juce::OutputStream& output) override;
    bool readState (const void* data, std::size_t numBytes) override;
    ParameterSet& getGlobalParameters() noexcept override { return globalParameters; }

    TmvGlobalSettings& getSettings() noexcept { return settings; }

private:
    TmvGlobalSettings settings;
    ParameterSet globalParameters;

    JUCE_DECLARE_NON_COPYABLE (TmvGlobalProcessor)
};
} // namespace tmv
