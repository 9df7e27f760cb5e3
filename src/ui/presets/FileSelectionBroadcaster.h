#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** Passes a file column's selection changes on as change messages, so the menu handles them in
    a later turn of the message loop, outside the list's own selection handling. Message thread. */
class FileSelectionBroadcaster : public juce::ChangeBroadcaster,
                                 public juce::FileBrowserListener
{
public:
    /** Posts a change message (coalesced) when someone listens. */
    void selectionChanged() override { sendChangeMessage(); }
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File&) override {}
};
} // namespace tmv
