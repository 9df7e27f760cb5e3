#pragma once

#include "stage/sources/SoundSourceSetup.h"
#include "state/AsyncParameterListener.h"
#include "ui/base/InstanceListWatcher.h"
#include "ui/stage/PlacedSetupControl.h"

namespace tmv
{
class ParameterSet;
class PluginInstance;

/** The stage item of one instance: its source ('SSSe') in the instance's colour and name; moving
    or turning it writes 'SSSe', pressing it selects the instance. It reads nothing of an instance
    that has left the process. Message thread. */
class SoundSourceComponent : public PlacedSetupControl<SoundSourceSetup>,
                             public AsyncParameterListener
{
public:
    SoundSourceComponent (StageCanvas& canvas, PluginInstance& instance, InstanceListWatcher::Liveness alive);
    ~SoundSourceComponent() override;

    void mouseDown (const juce::MouseEvent& e) override;
    /** Ends a drag's edit only while the instance is still there. */
    void mouseUp (const juce::MouseEvent& e) override;

    int getImageSize() override;
    void paintImage (juce::Graphics& g, const juce::AffineTransform& transform) override;
    double getDirectionTurns() override;

    /** The instance colour, at alpha 0.5 when bypassed. */
    juce::Colour getColour() const override;
    bool isSelected() const override { return selected; }
    /** Turns the source towards the microphone set-up. */
    void directionDoubleClicked() override;

    /** Re-reads name, colour, room, set-up and bypass, then re-renders and re-places. */
    void handleParameterChanges() override;

    /** Called by the canvas when the editor's selection changes. */
    void setSelected (bool shouldBeSelected) noexcept { selected = shouldBeSelected; }
    /** Repaints both handles and re-renders the image. */
    void repaintHandlesAndImage();

    /** Whether the instance is still in the process. */
    bool isInstanceAlive() const noexcept { return alive == nullptr || alive->load(); }

    const SoundSourceSetup& getSetup() const noexcept { return setup; }
    bool isBypassed() const noexcept { return bypassed; }
    const juce::String& getInstanceName() const noexcept { return name; }

    PluginInstance& instance;

protected:
    /** Only while the instance is still in the process. */
    bool isEditable() const override { return isInstanceAlive(); }
    /** Writes under the database lock, only while the instance is still in the process. */
    void writeSetup (Vector3 position, Vector3 orientation) override;

private:
    /** Name, colour, set-up and bypass of a live instance; false once it has gone. */
    bool readInstance();

    ParameterSet& instanceParameters;
    ParameterSet& globalParameters;
    InstanceListWatcher::Liveness alive;
    std::int32_t roomId = -1;
    bool selected = false;
    bool bypassed = false;
    juce::String name;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE (SoundSourceComponent)
};
} // namespace tmv
