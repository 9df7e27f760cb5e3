#include "ui/list/TmvInstanceListHeaderComponent.h"

#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "ui/base/GuiResources.h"
#include "ui/widgets/InstanceStrip.h"

namespace tmv
{
TmvInstanceListHeaderComponent::TmvInstanceListHeaderComponent (PluginInstance& instanceToShow, int row,
                                                                EditorContext& editor, InstanceListWatcher* watcher)
    : PluginInstanceComponent (instanceToShow, watcher), rowIndex (row), swatch (*this, editor)
{
    setName ("TMV Instance");

    setUpNameLabel (nameLabel, *this);
    // Clicks and drags on the name reach the row, so they select and drag it.
    nameLabel.addMouseListener (this, true);
    setUpSwitches (onOffButton, soloButton, muteButton, *this);
    colourButton.addListener (this);

    // The row itself takes the keyboard focus, from the list's selection and from a click on its
    // name, so Return and space go on to the list (Return renames) and never reach a switch. A
    // click on a switch leaves the focus where it was (setUpSwitches): only Tab puts it on one.
    setWantsKeyboardFocus (true);

    handleParameterChanges();

    for (auto* descriptor : { &Parameters::solo, &Parameters::mute, &Parameters::bypass, &Parameters::pluginInstanceName,
                              &Parameters::pluginInstanceColor })
        addParameterId (descriptor->id);

    {
        const juce::ScopedLock lock (PluginInstanceDatabase::getLock());

        if (! isInstanceGone())
            parameters.getListeners().addListener (this);
    }

    addAndMakeVisible (nameLabel);
    addAndMakeVisible (onOffButton);
    addAndMakeVisible (soloButton);
    addAndMakeVisible (muteButton);
    addAndMakeVisible (colourButton);
    colourButton.setSymbolComponent (&swatch, buttonContentArea().reduced (2));
}

TmvInstanceListHeaderComponent::~TmvInstanceListHeaderComponent()
{
    // The instance's list may be going on another thread: leave it under the database lock.
    {
        const juce::ScopedLock lock (PluginInstanceDatabase::getLock());
        leaveAllLists();
    }
    stopTimer();
}

void TmvInstanceListHeaderComponent::mouseDown (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown (e.getEventRelativeTo (parent));
}

bool TmvInstanceListHeaderComponent::canStartDrag() const
{
    return ! nameLabel.isBeingEdited();
}

void TmvInstanceListHeaderComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! canStartDrag() || ! e.source.isDragging())
        return;

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        container->startDragging ({}, this, juce::ScaledImage(), false, nullptr, &e.source);
}

void TmvInstanceListHeaderComponent::paint (juce::Graphics& g)
{
    g.fillAll (swatch.getColour().withAlpha (tmvAlpha (0.05f)));
    const auto left = colourButton.getRight();
    drawNumberedField (g, { left, 4, soloButton.getX() - left, getHeight() - 8 }, 30, juce::String (rowIndex + 1));
}

void TmvInstanceListHeaderComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    muteButton.setTopLeftPosition (w - 29, 1);
    soloButton.setTopLeftPosition (muteButton.getX() - 25, 1);
    onOffButton.setTopLeftPosition (0, 1);
    colourButton.setTopLeftPosition (onOffButton.getX() + 25, 1);
    const auto nameX = colourButton.getRight() + 30;
    nameLabel.setBounds (nameX, (h - 18) / 2, soloButton.getX() - nameX, 18);
}

void TmvInstanceListHeaderComponent::colourChanged()
{
    writeSwatchColour (*this, swatch);
}

void TmvInstanceListHeaderComponent::labelTextChanged (juce::Label* label)
{
    if (label == &nameLabel)
        writeWhileAlive (*this, Parameters::pluginInstanceName.id, nameLabel.getText());
}

void TmvInstanceListHeaderComponent::editorHidden (juce::Label* label, juce::TextEditor&)
{
    if (label != &nameLabel)
        return;

    // A click elsewhere that closed the editor keeps the focus where it went.
    juce::MessageManager::callAsync ([row = juce::Component::SafePointer<TmvInstanceListHeaderComponent> (this)] {
        if (row != nullptr && row->isShowing() && juce::Component::getCurrentlyFocusedComponent() == nullptr)
            row->grabKeyboardFocus();
    });
}

void TmvInstanceListHeaderComponent::buttonClicked (juce::Button* button)
{
    writeSwitch (*this, button, onOffButton, soloButton, muteButton);
}

void TmvInstanceListHeaderComponent::handleParameterChanges()
{
    InstanceStripState state;

    if (! readInstanceStrip (*this, state))
        return;

    showInstanceStrip (state, nameLabel, onOffButton, soloButton, muteButton, swatch);
    repaint();
}
} // namespace tmv
