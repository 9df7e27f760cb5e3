#pragma once

#include "stage/geometry/Geometry.h"
#include "stage/microphones/MicrophoneArray.h"
#include "state/AsyncParameterListener.h"
#include "ui/global/TmvGallery.h"
#include "ui/widgets/PositionControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
class ParameterSet;

/** The gallery of the fourteen offered microphone set-ups; a pick is broadcast asynchronously.
    Message thread. */
class MicrophoneChooser : public TmvGalleryModel,
                          public TmvGallery,
                          public juce::ChangeBroadcaster
{
public:
    explicit MicrophoneChooser (EditorContext& editor);
    ~MicrophoneChooser() override;

    int getNumItems() override;
    /** The set-up's type id; an index outside the list gives EBS's. */
    int getItemId (int index) override;
    juce::String getItemName (int index) override;
    juce::String getItemDescription (int index) override;
    /** Sends a change message, except while the owner only shows a stored set-up. */
    void itemSelected (int index) override;

    /** The type id at the selected index, 0 when nothing in the list is selected. */
    int getSelectedSetupId() const;
    /** Whether the type id is one the list offers. */
    bool offers (int typeId) const;

    /** Set while the owner shows the parameters, so that no fallback counts as a pick. */
    bool following = false;

private:
    juce::Array<int> setupIds;
};

/** The middle panel of the global column: the set-up chooser and the position of the array on
    the stage ("Microphone Setup", 'MiSe'); a pick also writes the mixer ('MMPa'). Every write
    re-reads the stored value first and changes only what the user changed. Message thread. */
class MicrophoneSetupComponent : public juce::Component,
                                 public AsyncParameterListener,
                                 public juce::ChangeListener
{
public:
    MicrophoneSetupComponent (ParameterSet& globalParameters, EditorContext& editor);
    ~MicrophoneSetupComponent() override;

    MicrophoneChooser& getChooser() noexcept { return chooser; }
    PositionControls& getPositionControls() noexcept { return positionControls; }
    const StageSize& getStageSize() const noexcept { return stage; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleParameterChanges() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    static constexpr int titleHeight = 26;

private:
    void positionChanged();
    void setupPicked();

    ParameterSet& global;
    std::int32_t roomCode = -1;
    StageSize stage { 50.0, 50.0, 20.0, 25.0 };
    MicrophoneArray array;
    PositionControls positionControls;
    MicrophoneChooser chooser;

    JUCE_DECLARE_NON_COPYABLE (MicrophoneSetupComponent)
};
} // namespace tmv
