/*
 * Shows the stored microphone set-up in a gallery and a set of position controls and writes the
 * user's edits back. Both children report through change messages, which changeListenerCallback
 * sorts into setupPicked and positionChanged. The way back is handleParameterChanges, which
 * reloads the array and, when the room has changed, the stage size that limits positions both when
 * they are shown and when they are edited. While it selects the stored set-up it holds the
 * chooser's following flag, so that the selection is not broadcast as a pick.
 */
#include "ui/global/MicrophoneSetupComponent.h"

#include "stage/microphones/MicrophoneMixerSettings.h"
#include "stage/microphones/MicrophoneSetup.h"
#include "stage/rooms/TmvRoom.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "ui/base/GuiResources.h"
#include "ui/base/ParameterWrite.h"

#include <cmath>

namespace tmv
{
//==============================================================================
MicrophoneChooser::MicrophoneChooser (EditorContext& editor) : TmvGallery (static_cast<TmvGalleryModel&> (*this), editor)
{
    // DIN (7) and RAI (8) exist but are not offered.
    for (auto id : { 5, 6, 9, 16, 2, 3, 4, 14, 10, 11, 12, 13, 1, 15 })
        setupIds.add (id);
    // The gallery base was constructed before setupIds existed, so it can read the items only now.
    refreshFromModel();
}

MicrophoneChooser::~MicrophoneChooser() = default;

int MicrophoneChooser::getNumItems() { return setupIds.size(); }
// juce::Array returns 0 for an index outside it, so the lookup then asks for set-up 0.
int MicrophoneChooser::getItemId (int index) { return getMicrophoneSetup (setupIds[index]).getId(); }
juce::String MicrophoneChooser::getItemName (int index) { return getMicrophoneSetup (setupIds[index]).getName(); }
juce::String MicrophoneChooser::getItemDescription (int index) { return getMicrophoneSetup (setupIds[index]).getDescription(); }

// The flag has to be tested here: the message is delivered later, when the flag is already reset.
// The index is not passed on; the listener asks for the selection on delivery, so several quick
// picks can end in one write of the last.
void MicrophoneChooser::itemSelected (int)
{
    if (! following)
        sendChangeMessage();
}

int MicrophoneChooser::getSelectedSetupId() const
{
    const auto index = getSelectedIndex();
    return juce::isPositiveAndBelow (index, setupIds.size()) ? setupIds[index] : 0;
}

bool MicrophoneChooser::offers (int typeId) const
{
    return setupIds.contains (typeId);
}

//==============================================================================
MicrophoneSetupComponent::MicrophoneSetupComponent (ParameterSet& globalParameters, EditorContext& editor)
    : global (globalParameters), chooser (editor)
{
    chooser.addChangeListener (this);
    addAndMakeVisible (chooser);
    positionControls.addChangeListener (this);
    addAndMakeVisible (positionControls);

    // roomCode is still -1, so a stored code such as 0 counts as a change and the ranges are set
    // before the first position is shown.
    handleParameterChanges();
    addParameterId (Parameters::microphoneSetup.id);
    addParameterId (Parameters::roomId.id);
    global.getListeners().addListener (this);
}

MicrophoneSetupComponent::~MicrophoneSetupComponent()
{
    positionControls.removeChangeListener (this);
    chooser.removeChangeListener (this);
}

void MicrophoneSetupComponent::handleParameterChanges()
{
    array.fromVar (global.getValue (Parameters::microphoneSetup));

    const auto code = global.getInt (Parameters::roomId);
    // This has to come before the position is shown, which is constrained to the stage of the
    // current room.
    if (code != roomCode)
    {
        roomCode = code;
        stage = getRoom (code).getStageSize();
        positionControls.setRangesForStage (stage);
    }

    positionControls.setPosition (array.constrainedPosition (stage));
    auto turns = array.getAngleTurns();
    if (turns <= -0.5)
        turns += 1.0; // straight back reads 180, never -180
    // Turns of 0.25 read 90 and -0.25 read -90; -0.5 has become 0.5 and reads 180.
    positionControls.setAngle (turns * 360.0);

    // Showing never writes: a stored set-up that the list does not offer keeps its own name.
    const juce::ScopedValueSetter<bool> quiet (chooser.following, true);
    // The id of the set-up found is tested below, not the stored type id, so the selection matches
    // what the lookup returned.
    const auto& setup = getMicrophoneSetup (array.getTypeId());
    if (chooser.offers (setup.getId()))
        chooser.selectItemWithId (setup.getId());
    else
        chooser.showUnlistedItem (setup.getName(), setup.getDescription());
}

void MicrophoneSetupComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &positionControls)
        positionChanged();
    else if (source == &chooser)
        setupPicked();
}

void MicrophoneSetupComponent::positionChanged()
{
    // Re-read first, so that a pick or move made elsewhere since the last tick survives.
    array.fromVar (global.getValue (Parameters::microphoneSetup));
    // constrainedPosition works on the array's own position, so the raw one goes in first and the
    // constrained one then replaces it.
    array.setPosition (positionControls.getPosition());
    const auto constrained = array.constrainedPosition (stage);
    array.setPosition (constrained);

    // Degrees count from +y towards +x: 0 gives (0, 1, 0), 90 gives (1, 0, 0) and 180 gives (0,
    // -1, 0), up to rounding.
    const auto a = positionControls.getAngle() * (1.0 / 360.0) * 2.0 * juce::MathConstants<double>::pi;
    array.setOrientation ({ (float) std::sin (a), (float) std::cos (a), 0.0f });
    // The controls take the constrained position too, so they show what is stored.
    positionControls.setPosition (constrained);

    writeParameter (global, Parameters::microphoneSetup.id, array.toVar());
}

void MicrophoneSetupComponent::setupPicked()
{
    const auto typeId = chooser.getSelectedSetupId();
    if (typeId == 0)
        return;

    MicrophoneMixerSettings mixer;
    mixer.readFromParameters (global);
    array.fromVar (global.getValue (Parameters::microphoneSetup));

    getMicrophoneSetup (typeId).getCapsules (array);
    // A mixer with the right number of channels is kept, so changing between two set-ups of two
    // capsules leaves its settings alone; going from two capsules to five loads the new set-up's
    // defaults.
    if (mixer.getNumChannels() != array.getNumCapsules())
        getMicrophoneSetup (typeId).getDefaultMixerSettings (mixer);

    // The mixer goes first, so that a listener reacting to the new set-up already finds the mixer
    // that belongs to it.
    writeParameter (global, Parameters::microphoneMixerParameters.id, mixer.toVar());
    writeParameter (global, Parameters::microphoneSetup.id, array.toVar());
}

void MicrophoneSetupComponent::resized()
{
    const auto w = getWidth();
    // The 74 pixels are 26 for the title, 4 for the gap, 40 for the position controls and 4 below
    // them.
    chooser.setBounds (5, 26, w - 10, TmvGallery::fitHeight (getHeight() - 74));
    positionControls.setBounds (5, chooser.getBottom() + 4, w - 10, 40);
}

void MicrophoneSetupComponent::paint (juce::Graphics& g)
{
    drawPanelTitle (g, "MIC SETUP", getLocalBounds(), false);
    drawSeparatorGroove (g, getLocalBounds());
}
} // namespace tmv
