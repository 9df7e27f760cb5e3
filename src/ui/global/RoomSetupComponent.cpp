/*
 * Lets the user choose the room and seating plan and set the global gain and dry/wet balance. The
 * two choosers and the enclosing panel each listen to the same global parameter set and write
 * their own parameters, without calling one another: a picked room reaches the seating chooser as
 * a change of the room parameter, and that chooser then rebuilds its list. Each constructor shows
 * the stored values before it registers as a listener.
 */
#include "ui/global/RoomSetupComponent.h"

#include "stage/rooms/SeatingPlanPreset.h"
#include "stage/rooms/TmvRoom.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "ui/base/GuiResources.h"
#include "ui/base/ParameterWrite.h"

namespace tmv
{
namespace
{
// A stored 0 stands for the default room, so the gallery is given that room's own code to select.
std::int32_t storedRoomCode (const ParameterSet& global)
{
    const auto code = global.getInt (Parameters::roomId);
    return code != 0 ? code : getDefaultRoom().getId();
}

void setUpKnob (juce::Slider& knob, juce::Slider::Listener& listener)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxRight, false, 46, 20);
    // A double click returns the gain to 0 dB and the dry/wet knob to its middle, shown as
    // 100/100.
    knob.setDoubleClickReturnValue (true, 0.0);
    knob.addListener (&listener);
}
} // namespace

//==============================================================================
RoomChooser::RoomChooser (ParameterSet& globalParameters, EditorContext& editor)
    : TmvGallery (static_cast<TmvGalleryModel&> (*this), editor), global (globalParameters)
{
    // The order matters: the gallery can select the stored room only after it has read the filled
    // list.
    getAllRooms (rooms);
    refreshFromModel();
    handleParameterChanges();
    addParameterId (Parameters::roomId.id);
    global.getListeners().addListener (this);
}

RoomChooser::~RoomChooser() = default;

int RoomChooser::getNumItems() { return rooms.size(); }
// An index outside the list gives 0, the code that storedRoomCode reads as the default room.
int RoomChooser::getItemId (int index) { return juce::isPositiveAndBelow (index, rooms.size()) ? rooms[index]->getId() : 0; }
juce::String RoomChooser::getItemName (int index) { return juce::isPositiveAndBelow (index, rooms.size()) ? rooms[index]->getName() : ""; }
juce::String RoomChooser::getItemDescription (int index)
{
    return juce::isPositiveAndBelow (index, rooms.size()) ? rooms[index]->getDescription() : "";
}
bool RoomChooser::hasItemImages() { return true; }
juce::Image RoomChooser::getItemImage (int index) { return juce::isPositiveAndBelow (index, rooms.size()) ? rooms[index]->getThumbnail() : juce::Image(); }

void RoomChooser::itemSelected (int index)
{
    const auto code = getItemId (index);
    // A selection that matches the parameter writes nothing, so showing a stored room does not
    // come back as an edit.
    if (global.getInt (Parameters::roomId) != code)
        writeParameter (global, Parameters::roomId.id, code);
}

void RoomChooser::handleParameterChanges()
{
    selectItemWithId (storedRoomCode (global));
}

//==============================================================================
SeatingPlanChooser::SeatingPlanChooser (ParameterSet& globalParameters, EditorContext& editor)
    : TmvGallery (static_cast<TmvGalleryModel&> (*this), editor), global (globalParameters), allPlans (getAllSeatingPlanPresets())
{
    // Stands only until handleParameterChanges below, which finds no room yet and builds the list
    // for the current one.
    acceptedPlans = allPlans;
    addParameterId (Parameters::seatingPlan.id);
    addParameterId (Parameters::roomId.id);
    handleParameterChanges();
    global.getListeners().addListener (this);
}

SeatingPlanChooser::~SeatingPlanChooser() = default;

int SeatingPlanChooser::getNumItems() { return acceptedPlans.size(); }
int SeatingPlanChooser::getItemId (int index)
{
    // 0 is also the id that handleParameterChanges selects when the stored plan cannot be shown.
    return juce::isPositiveAndBelow (index, acceptedPlans.size()) ? acceptedPlans[index]->getId() : 0;
}
juce::String SeatingPlanChooser::getItemName (int index)
{
    return juce::isPositiveAndBelow (index, acceptedPlans.size()) ? acceptedPlans[index]->getName() : juce::String();
}

void SeatingPlanChooser::itemSelected (int index)
{
    // Without this test, entering a room that refuses the stored plan would overwrite it with the
    // fallback. As it is, the plan shows again on return to a room that accepts it.
    if (! following)
        writeParameter (global, Parameters::seatingPlan.id, getItemId (index));
}

void SeatingPlanChooser::handleParameterChanges()
{
    // Rebuilding the list and showing the stored plan move the selection through the gallery's
    // fallbacks; none of that is a pick, so nothing is written here.
    const juce::ScopedValueSetter<bool> quiet (following, true);
    const auto code = global.getInt (Parameters::roomId);
    const auto plan = global.getInt (Parameters::seatingPlan);

    // Compares the rooms found, not the raw codes: a new code that leads to the same room keeps
    // the list. The null test makes the first call build it.
    if (room == nullptr || room->getId() != getRoom (code).getId())
    {
        room = &getRoom (code);
        acceptedPlans.clearQuick();
        for (const auto* p : allPlans)
            if (room->acceptsSeatingPlan (*p))
                acceptedPlans.add (p);
        // Has to run before the selection below, because positions shift: if plan 1 is refused,
        // plan 2 moves up to index 1. Plans are therefore selected by id.
        refreshFromModel();
    }

    // Ids are taken to run from 0 to one less than the number of plans. With ten plans, -1 or 12
    // selects 0, and the room is not asked about it.
    const auto known = plan >= 0 && plan < allPlans.size();
    selectItemWithId (known && room->acceptsSeatingPlan (plan) ? plan : 0);
}

//==============================================================================
double RoomSetupComponent::DryWetSlider::getValueFromText (const juce::String& text)
{
    if (! text.containsChar ('/'))
        return getValue();

    // Below 100 the dry part alone decides: "30/100" and "30/50" both give 70.
    const auto dry = text.upToFirstOccurrenceOf ("/", false, false).getIntValue();
    if (dry >= 0 && dry <= 99)
        return 100.0 - dry;

    // At full dry level the wet part decides: "100/40" gives -60 and "100/100" gives 0. A dry part
    // above 100 or below 0 falls through to the current value.
    if (dry == 100)
    {
        const auto wet = text.fromFirstOccurrenceOf ("/", false, false).getIntValue();
        if (wet >= 0 && wet <= 100)
            return wet - 100.0;
    }
    return getValue();
}

// Counterpart of getValueFromText for whole values: 30 shows "70/100", which reads back as 30, and
// -60 shows "100/40", which reads back as -60. One side is at 100 for each value in the knob's
// range.
juce::String RoomSetupComponent::DryWetSlider::getTextFromValue (double value)
{
    const auto a = (int) value;
    if (a > 0)
        return juce::String (100 - a) + "/100";
    return "100/" + juce::String (a + 100);
}

//==============================================================================
RoomSetupComponent::RoomSetupComponent (ParameterSet& globalParameters, EditorContext& editor)
    : roomChooser (globalParameters, editor), global (globalParameters), seatingPlanChooser (globalParameters, editor)
{
    addAndMakeVisible (roomChooser);
    addAndMakeVisible (seatingPlanChooser);

    dryWetKnob.setRange (-100.0, 100.0, 1.0);
    setUpKnob (dryWetKnob, *this);
    addAndMakeVisible (dryWetKnob);

    gainKnob.setRange (-100.0, 12.0, 0.1);
    gainKnob.setTextValueSuffix ("db");
    // Gives the upper end more of the knob's travel: the middle position is about -8.1 dB, where
    // an even scale would have -44.
    gainKnob.setSkewFactor (3.5);
    setUpKnob (gainKnob, *this);
    addAndMakeVisible (gainKnob);

    addParameterId (Parameters::globalOutputGain.id);
    addParameterId (Parameters::globalDryWet.id);
    handleParameterChanges();
    global.getListeners().addListener (this);
}

RoomSetupComponent::~RoomSetupComponent() = default;

// Set without notification, as sliderValueChanged would otherwise write each value straight back.
void RoomSetupComponent::handleParameterChanges()
{
    gainKnob.setValue (global.getDouble (Parameters::globalOutputGain), juce::dontSendNotification);
    dryWetKnob.setValue (global.getDouble (Parameters::globalDryWet), juce::dontSendNotification);
}

void RoomSetupComponent::write (juce::Slider& slider, bool dragStep)
{
    // A slider other than the gain knob counts as dry/wet, so a third knob needs its own case
    // here.
    const auto id = &slider == &gainKnob ? Parameters::globalOutputGain.id : Parameters::globalDryWet.id;
    writeParameter (global, id, slider.getValue(), dragStep ? EditEnd::continuing : EditEnd::finished);
}

void RoomSetupComponent::sliderValueChanged (juce::Slider* slider)
{
    // While the mouse button is held the value is one step of a longer edit; a value typed into
    // the text box is finished at once.
    write (*slider, slider->isMouseButtonDown());
}

void RoomSetupComponent::sliderDragEnded (juce::Slider* slider)
{
    // Closes the drag by writing the last value as finished, since the steps before it were left
    // continuing.
    write (*slider, false);
}

void RoomSetupComponent::resized()
{
    const auto w = getWidth();
    // The 152 pixels are 26 for each of the two titles, 30 for the seating chooser, 5 for the gap,
    // 60 for the knobs and 5 below them.
    roomChooser.setBounds (5, 26, w - 10, TmvGallery::fitHeight (getHeight() - 152));
    seatingPlanChooser.setBounds (5, roomChooser.getBottom() + 26, w - 10, 30);
    const auto knobY = seatingPlanChooser.getBottom() + 5;
    // 60 pixels for the dial plus the text box to its right, 106 with the box width of 46 from
    // setUpKnob.
    gainKnob.setBounds (5, knobY, gainKnob.getTextBoxWidth() + 60, 60);
    dryWetKnob.setBounds ((int) (w * 0.5), knobY, dryWetKnob.getTextBoxWidth() + 60, 60);
}

void RoomSetupComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    drawPanelTitle (g, "ROOM", bounds, false);
    // Falls into the 26 pixels that resized leaves above the seating chooser.
    drawPanelTitle (g, "SEATING", bounds.withTop (seatingPlanChooser.getY() - 26), false);

    g.setFont (getGuiFont().withHeight (14.0f));
    auto caption = [&g] (const juce::String& text, const juce::Slider& knob) {
        // Skips the 60-pixel dial, so the caption stands above the text box: a gain knob at x = 5
        // with a width of 106 gives an area from 69 to 115.
        const auto area = knob.getBounds().withLeft (knob.getX() + 60).translated (4, 6);
        // Squeezed rather than cut where the caption is wider than the space beside the text box.
        g.drawFittedText (text, area, juce::Justification::topLeft, 1, 0.7f);
    };
    caption ("DRY/WET", dryWetKnob);
    caption ("GAIN", gainKnob);

    drawSeparatorGroove (g, bounds.withBottom (gainKnob.getY()));
    drawSeparatorGroove (g, bounds);
}
} // namespace tmv
