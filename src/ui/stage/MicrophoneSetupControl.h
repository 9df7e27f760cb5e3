#pragma once

#include "stage/microphones/MicrophoneArray.h"
#include "state/AsyncParameterListener.h"
#include "ui/stage/PlacedSetupControl.h"

namespace tmv
{
class ParameterSet;

/** The stage item of the global microphone set-up ('MiSe'): the polar pattern of every capsule at
    the set-up's place and orientation; moving or turning it writes 'MiSe'. A press never selects.
    Message thread. */
class MicrophoneSetupControl : public PlacedSetupControl<MicrophoneArray>,
                               public AsyncParameterListener
{
public:
    explicit MicrophoneSetupControl (StageCanvas& canvas);
    ~MicrophoneSetupControl() override;

    void mouseDown (const juce::MouseEvent& e) override;

    int getImageSize() override;
    void paintImage (juce::Graphics& g, const juce::AffineTransform& transform) override;
    double getDirectionTurns() override;

    juce::Colour getColour() const override { return juce::Colour (0xff363636); }
    /** Faces the stage again: orientation (0, 1, 0). */
    void directionDoubleClicked() override;

    /** Re-reads 'MiSe' and the room's stage size, then re-renders and re-places. */
    void handleParameterChanges() override;

    /** Adds one capsule's outline (sensitivity 1 - p + p cos, 1 m at full) at zoom z pixels per m. */
    static void capsulePatternPath (juce::Path& path, float pattern, float zoom, Vector3 capsulePosition,
                                    Vector3 capsuleDirection);

    const MicrophoneArray& getArray() const noexcept { return setup; }

private:
    ParameterSet& globalParameters;

    JUCE_DECLARE_NON_COPYABLE (MicrophoneSetupControl)
};
} // namespace tmv
