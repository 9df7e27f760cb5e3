/*
 * Puts the buttons for all instances above the instance list on a raised panel, and passes plain
 * Up and Down presses on to the list.
 */
#include "ui/list/TmvListComponent.h"

#include "ui/base/GuiResources.h"
#include "ui/base/PaintCache.h"

namespace tmv
{
TmvListComponent::TmvListComponent (PluginInstanceSelection& selection, InstanceListWatcher& watcher,
                                    EditorContext& editor)
    : list (selection, watcher, editor), globalControls (watcher)
{
    setName ("instanceList");
    addAndMakeVisible (list);
    addAndMakeVisible (globalControls);
}

TmvListComponent::~TmvListComponent() = default;

void TmvListComponent::paint (juce::Graphics& g)
{
    if (PaintCache::isHeld (*this))
        return;
    drawWideRaisedBevel (g, getLocalBounds());
}

void TmvListComponent::resized()
{
    globalControls.setBounds (12, 10, getWidth() - 24, 30);
    // The list starts where the button strip ends (10 + 30 = 40) and stops 10 px above the bottom:
    // at height 400 it covers 40 to 390.
    list.setBounds (10, 40, getWidth() - 20, getHeight() - 50);
}

bool TmvListComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();

    if ((code != juce::KeyPress::upKey && code != juce::KeyPress::downKey)
        || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    // The list's answer is ignored: the key counts as used even if the list did nothing with it.
    list.keyPressed (key);
    return true;
}
} // namespace tmv
