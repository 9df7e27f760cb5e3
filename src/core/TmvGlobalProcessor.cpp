#include "core/TmvGlobalProcessor.h"

#include "state/ParameterTable.h"
#include "vector/base/ProcessorClass.h"

namespace tmv
{
namespace
{
/** The pipeline's room manager registers the nine global parameters from their descriptors. */
ParameterSet& withParametersDefined (ParameterSet& set)
{
    defineParameters();
    return set;
}
} // namespace

TmvGlobalProcessor::TmvGlobalProcessor (PluginInstanceDatabase& database)
    : renderPipeline (withParametersDefined (globalParameters), settings),
      soloManager (database),
      placementManager (database, globalParameters)
{
    globalParameters.enableSkipUnchanged();
    (void) vector::selectProcessorClass();
}

TmvGlobalProcessor::~TmvGlobalProcessor()
{
    // The editor's process-wide images and typeface go first, before the members.
    if (guiResourceReleaser != nullptr)
        guiResourceReleaser();
}

void TmvGlobalProcessor::writeState (juce::OutputStream& output)
{
    globalParameters.writeLocked (output);
}

bool TmvGlobalProcessor::readState (const void* data, std::size_t numBytes)
{
    return globalParameters.readLocked (data, numBytes, ParameterReadMode::state);
}
} // namespace tmv
