/*
 * Keeps the concrete editor type from callers, which see only juce::AudioProcessorEditor.
 */
#include "ui/EditorFactory.h"

#include "core/AudioProcessorAdapter.h"
#include "ui/TmvUserInterface.h"

namespace tmv
{
juce::AudioProcessorEditor* createTmvEditor (AudioProcessorAdapter& processor)
{
    return new TmvUserInterface (processor);
}
} // namespace tmv
