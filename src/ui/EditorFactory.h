#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tmv
{
class AudioProcessorAdapter;

/** The processor's editor: a new TmvUserInterface for it, owned by the caller. Message thread. */
juce::AudioProcessorEditor* createTmvEditor (AudioProcessorAdapter& processor);
} // namespace tmv
