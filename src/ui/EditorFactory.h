#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tmv
{
class AudioProcessorAdapter;

/** The processor's editor: a new TmvUserInterface for it, owned by the caller. The plug-in
    target hands this to every processor it builds. Message thread. */
juce::AudioProcessorEditor* createTmvEditor (AudioProcessorAdapter& processor);
} // namespace tmv
