/*
 * Shows the controls of the selected instance. Container, driven by its selection-following base
 * class, builds a TmvInstanceControlsComponent for an instance and insets it in its own bevel.
 * That component gives its module stack a header bound to the same instance and shows the stack
 * through a viewport. The stack keeps a fixed size, so a resize changes the viewport and not the
 * panels.
 */
#include "ui/instance/TmvInstanceControlsComponent.h"

#include "ui/base/GuiResources.h"
#include "ui/base/PaintCache.h"
#include "ui/instance/TmvInstanceHeaderComponent.h"

namespace tmv
{
TmvInstanceControlsComponent::Container::Container (PluginInstanceSelection& selectionToFollow, EditorContext& editorToUse,
                                                    InstanceListWatcher* watcherToUse)
    : SelectionBasedPluginInstanceComponent (selectionToFollow), editor (editorToUse), watcher (watcherToUse)
{
    setName ("instanceControls");
}

TmvInstanceControlsComponent::Container::~Container() = default;

juce::Component* TmvInstanceControlsComponent::Container::createContentComponent (PluginInstance& instance)
{
    return new TmvInstanceControlsComponent (instance, editor, watcher);
}

TmvInstanceControlsComponent* TmvInstanceControlsComponent::Container::getControls() const noexcept
{
    return dynamic_cast<TmvInstanceControlsComponent*> (getContentComponent());
}

void TmvInstanceControlsComponent::Container::resized()
{
    // There may be no content yet. The bottom margin is 10 against 5 on the other sides: a strip
    // 258 high leaves 243, which is the stack's 233 plus the 10 of the scroll bar.
    if (auto* content = getContentComponent())
        content->setBounds (5, 5, getWidth() - 10, getHeight() - 15);
}

void TmvInstanceControlsComponent::Container::paint (juce::Graphics& g)
{
    if (PaintCache::isHeld (*this))
        return;
    drawWideRaisedBevel (g, getLocalBounds());
}

//==============================================================================
TmvInstanceControlsComponent::TmvInstanceControlsComponent (PluginInstance& instanceToShow, EditorContext& editor,
                                                            InstanceListWatcher* watcher)
    : PluginInstanceComponent (instanceToShow, watcher), modules (instanceToShow, watcher)
{
    modules.setHeader (std::make_unique<TmvInstanceHeaderComponent> (instanceToShow, editor, watcher));

    // Shown, not owned: the stack goes with this component.
    viewport.setViewedComponent (&modules, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.setScrollBarsShown (false, true);
    modules.setBounds (0, 0, TmvModulesComponent::stackWidth, TmvModulesComponent::stackHeight);
    addAndMakeVisible (viewport);
}

TmvInstanceControlsComponent::~TmvInstanceControlsComponent()
{
    // The stack is declared after the viewport and so is destroyed before it; the viewport lets go
    // of it here while both still exist.
    viewport.setViewedComponent (nullptr, false);
}

void TmvInstanceControlsComponent::resized()
{
    // A width of 800 gives a 676 wide viewport at x 62; a width of 500 gives 500 at x 0, with the
    // other 176 pixels reached by scrolling.
    const auto w = juce::jmin (getWidth(), (int) TmvModulesComponent::stackWidth);
    viewport.setBounds ((getWidth() - w) / 2, 0, w, getHeight());
}

void TmvInstanceControlsComponent::paint (juce::Graphics& g)
{
    if (PaintCache::isHeld (*this))
        return;
    const auto w = getWidth();
    const auto h = getHeight();
    const auto black = [] (float alpha) { return juce::Colours::black.withAlpha (tmvAlpha (alpha)); };

    g.setColour (black (0.25f));
    g.fillRect (0, h - scrollBarThickness, w, scrollBarThickness);
    g.setColour (black (0.2f));
    // The half pixel centres the line on one pixel row, so it stays sharp instead of being smeared
    // over two.
    g.drawLine (0.0f, (float) (h - scrollBarThickness) + 0.5f, (float) w, (float) (h - scrollBarThickness) + 0.5f, 1.0f);
    g.fillAll (black (0.05f));

    // The shade runs from left to right, darkest in the middle; the fillAll without a colour below
    // uses this gradient.
    juce::ColourGradient sheen (black (0.04f), 0.0f, 0.0f, black (0.04f), (float) w, 0.0f, false);
    sheen.addColour (0.5, black (0.1f));
    g.setGradientFill (sheen);
    g.fillAll();
    drawSunkenBevel (g, getLocalBounds());
}
} // namespace tmv
