#pragma once

#include "core/ServerBasedAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tmv
{
/** The plug-in processor of one instance: registers the 18 per-instance parameters, joins the
    ensemble and reports a latency of 192 samples. Constructed only by createTmvAudioProcessor. */
class TmvAudioProcessor : public ServerBasedAudioProcessor
{
public:
    TmvAudioProcessor();
    ~TmvAudioProcessor() override;
};
} // namespace tmv

namespace tmv
{
/** Defines the parameters on its first call and constructs a processor that builds its editor
    with editorFactory (none when null), both under the factory lock, so no two processors are
    ever constructed at the same time. The plug-in factory calls it; so do tests and tools. */
std::unique_ptr<TmvAudioProcessor> createTmvAudioProcessor (EditorFactory editorFactory = nullptr);
} // namespace tmv
