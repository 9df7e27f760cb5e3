#include "ui/EditorFactory.h"

#include "core/AudioProcessorAdapter.h"
#include "ui/PlaceholderEditor.h"

namespace tmv
{
juce::AudioProcessorEditor* createTmvEditor (AudioProcessorAdapter& processor)
{
    return new PlaceholderEditor (processor);
}
} // namespace tmv
