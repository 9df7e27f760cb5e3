#pragma once

#include "ui/global/MicrophoneMixerComponent.h"
#include "ui/global/MicrophoneSetupComponent.h"
#include "ui/global/RoomSetupComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
class ParameterSet;

/** The editor's right-hand column: room set-up at the top, microphone set-up in the middle, the
    mixer at the bottom, all bound to the global set. Message thread. */
class TmvGlobalControlsComponent : public juce::Component
{
public:
    TmvGlobalControlsComponent (ParameterSet& globalParameters, EditorContext& editor);
    ~TmvGlobalControlsComponent() override;

    RoomSetupComponent& getRoomSetup() noexcept { return roomSetup; }
    MicrophoneSetupComponent& getMicrophoneSetup() noexcept { return microphoneSetup; }
    MicrophoneMixerComponent& getMixer() noexcept { return mixer; }

    void paint (juce::Graphics& g) override;
    /** Mixer 292 high at the bottom; microphone panel 144 high when that leaves the room panel
        340 or more, else 106; the room panel takes the rest. */
    void resized() override;

    static constexpr int mixerHeight = 292;

private:
    RoomSetupComponent roomSetup;
    MicrophoneSetupComponent microphoneSetup;
    MicrophoneMixerComponent mixer;

    JUCE_DECLARE_NON_COPYABLE (TmvGlobalControlsComponent)
};
} // namespace tmv
