#include "core/TmvGlobalProcessor.h"

#include "core/ParameterTable.h"

namespace tmv
{
TmvGlobalProcessor::TmvGlobalProcessor()
{
    defineParameters();

    // The room manager of the render pipeline owns these nine once it exists; registration
    // order decides the order of the global part of every state chunk.
    for (auto* d : { &Parameters::roomId, &Parameters::seatingPlan, &Parameters::microphoneMixerParameters,
                     &Parameters::microphoneSetup, &Parameters::globalOutputGain, &Parameters::globalDryWet,
                     &Parameters::uiSize, &Parameters::uiZoomPixelPerM, &Parameters::uiViewPosition })
        globalParameters.addParameter (*d);

    globalParameters.enableSkipUnchanged();
}

TmvGlobalProcessor::~TmvGlobalProcessor() = default;

void TmvGlobalProcessor::writeState (juce::OutputStream& output)
{
    globalParameters.writeLocked (output);
}

bool TmvGlobalProcessor::readState (const void* data, std::size_t numBytes)
{
    return globalParameters.readLocked (data, numBytes, ParameterReadMode::state);
}
} // namespace tmv
