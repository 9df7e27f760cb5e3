#pragma once

#include "state/AsyncParameterListener.h"
#include "ui/global/TmvGallery.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
class ParameterSet;
class SeatingPlanPreset;
class TmvRoom;

/** The gallery of the ten rooms with their thumbnails, following and writing "Room ID" of the
    global set. Message thread. */
class RoomChooser : public TmvGallery,
                    public TmvGalleryModel,
                    public AsyncParameterListener
{
public:
    RoomChooser (ParameterSet& globalParameters, EditorContext& editor);
    ~RoomChooser() override;

    int getNumItems() override;
    int getItemId (int index) override;
    juce::String getItemName (int index) override;
    juce::String getItemDescription (int index) override;
    /** Writes the room's code unless "Room ID" already holds it. */
    void itemSelected (int index) override;
    bool hasItemImages() override;
    juce::Image getItemImage (int index) override;

    /** Shows the stored room; 0 means Concert Hall A, a code no room has falls back to it. */
    void handleParameterChanges() override;

private:
    ParameterSet& global;
    juce::Array<const TmvRoom*> rooms;
};

/** The gallery of the seating plans the current room accepts, following "Seating Plan" and
    "Room ID". A room change rebuilds the list and shows the stored plan (or "None" when the room
    refuses it) without writing: only a pick writes. Message thread. */
class SeatingPlanChooser : public TmvGallery,
                           public TmvGalleryModel,
                           public AsyncParameterListener
{
public:
    SeatingPlanChooser (ParameterSet& globalParameters, EditorContext& editor);
    ~SeatingPlanChooser() override;

    int getNumItems() override;
    int getItemId (int index) override;
    juce::String getItemName (int index) override;
    /** Writes the plan's id, except while the chooser follows the parameters. */
    void itemSelected (int index) override;

    void handleParameterChanges() override;

private:
    ParameterSet& global;
    const TmvRoom* room = nullptr;
    juce::Array<const SeatingPlanPreset*> allPlans, acceptedPlans;
    bool following = false;
};

/** The top panel of the global column: room, seating plan, global GAIN ('GOLv') and DRY/WET
    ('DrWe'). Message thread. */
class RoomSetupComponent : public juce::Component,
                           public AsyncParameterListener,
                           public juce::Slider::Listener
{
public:
    /** The dry/wet knob (-100 dry .. 100 wet) shown and typed as "dry/wet" levels. */
    class DryWetSlider : public juce::Slider
    {
    public:
        /** "d/..." with 0 <= d <= 99 gives 100 - d; "100/w" with 0 <= w <= 100 gives w - 100;
            anything else (no slash included) keeps the current value. */
        double getValueFromText (const juce::String& text) override;
        /** a = trunc (v): "100-a/100" when a > 0, else "100/a+100". */
        juce::String getTextFromValue (double value) override;
    };

    RoomSetupComponent (ParameterSet& globalParameters, EditorContext& editor);
    ~RoomSetupComponent() override;

    RoomChooser& getRoomChooser() noexcept { return roomChooser; }
    SeatingPlanChooser& getSeatingPlanChooser() noexcept { return seatingPlanChooser; }
    DryWetSlider& getDryWetKnob() noexcept { return dryWetKnob; }
    juce::Slider& getGainKnob() noexcept { return gainKnob; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleParameterChanges() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    static constexpr int titleHeight = 26;

private:
    void write (juce::Slider& slider, bool dragStep);

    RoomChooser roomChooser;
    ParameterSet& global;
    SeatingPlanChooser seatingPlanChooser;
    DryWetSlider dryWetKnob;
    juce::Slider gainKnob;

    JUCE_DECLARE_NON_COPYABLE (RoomSetupComponent)
};
} // namespace tmv
