#pragma once

#include "core/ServerBasedAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tmv
{
/** The plug-in processor of one instance: registers the 18 per-instance parameters, joins the
    ensemble and reports a latency of 192 samples. Constructed only by createPluginFilter. */
class TmvAudioProcessor : public ServerBasedAudioProcessor
{
public:
    TmvAudioProcessor();
    ~TmvAudioProcessor() override;
};
} // namespace tmv

/** The plug-in factory: defines the parameters on its first call and constructs a processor,
    both under the factory lock, so no two processors are ever constructed at the same time. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
