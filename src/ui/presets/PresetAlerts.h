#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tmv
{
// Asynchronous alerts about preset files, tracked by the editor that holds the asking component,
// so closing that editor dismisses them. A callback runs only while the asker exists. Message
// thread.

/** Shows the result text of a failed save or load with one "OK" button. */
void showPresetFailure (juce::Component& asker, const juce::String& title, const juce::String& message);

/** Asks whether the existing file may be replaced; the callback hears true for "Overwrite",
    false for "Cancel" or a dismissal. */
void askToOverwrite (juce::Component& asker, const juce::File& file, std::function<void (bool)> callback);
} // namespace tmv
