#pragma once

#include "ui/base/EditorContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tmv
{
// Asynchronous alerts about preset files, alerts of the editor they are shown in, so closing that
// editor dismisses them. A callback runs only while the asking component exists. Message thread.

/** Shows the result text of a failed save or load with one "OK" button. */
void showPresetFailure (EditorContext& editor, juce::Component& asker, const juce::String& title,
                        const juce::String& message);

/** Asks whether the existing file may be replaced; the callback hears true for "Overwrite",
    false for "Cancel" or a dismissal. */
void askToOverwrite (EditorContext& editor, juce::Component& asker, const juce::File& file,
                     std::function<void (bool)> callback);
} // namespace tmv
