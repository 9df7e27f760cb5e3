// The plug-in factory: every format wrapper builds its processors here, and this is where the
// processor learns how to build its editor (the editor sits on a floor above the processor).
#include "core/TmvAudioProcessor.h"
#include "ui/EditorFactory.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return tmv::createTmvAudioProcessor (&tmv::createTmvEditor).release();
}
