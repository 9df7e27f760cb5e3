#pragma once

#include "ui/instance/DirectSignalControls.h"
#include "ui/instance/EarlyReflectionControls.h"
#include "ui/instance/InputOffsetComponent.h"
#include "ui/instance/OutputControls.h"
#include "ui/instance/SoundSourceSetupComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tmv
{
/** The module stack of one instance, 676 × 233: the 30-pixel header row above the five panels
    input offset, speaker set-up, direct signal, early reflections and output (203 high, at
    x 0, 146, 366, 480 and 580). Paints nothing itself. Message thread. */
class TmvModulesComponent : public juce::Component
{
public:
    /** Builds the five panels for the instance, each bound to it; the header row stays empty
        until setHeader fills it. */
    explicit TmvModulesComponent (PluginInstance& instance, InstanceListWatcher* watcher = nullptr);
    ~TmvModulesComponent() override;

    /** Puts the instance's header (name, colour, solo, mute, bypass, preset) into the header row
        (0, 0, width, 30), first in z-order; replaces and deletes an earlier one; null empties the
        row. The stack's builder calls it right after construction with a header made for the
        same instance. */
    void setHeader (std::unique_ptr<juce::Component> newHeader);
    juce::Component* getHeader() const noexcept { return header.get(); }
    /** Where the header stands, set or not. */
    juce::Rectangle<int> getHeaderBounds() const noexcept { return { 0, 0, getWidth(), headerHeight }; }

    InputOffsetComponent& getInputOffset() noexcept { return inputOffset; }
    SoundSourceSetupComponent& getSoundSourceSetup() noexcept { return soundSourceSetup; }
    DirectSignalControls& getDirectSignal() noexcept { return directSignal; }
    EarlyReflectionControls& getEarlyReflections() noexcept { return earlyReflections; }
    OutputControls& getOutput() noexcept { return output; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int stackWidth = 676, stackHeight = 233, headerHeight = 30;

private:
    std::unique_ptr<juce::Component> header;
    InputOffsetComponent inputOffset;
    SoundSourceSetupComponent soundSourceSetup;
    DirectSignalControls directSignal;
    EarlyReflectionControls earlyReflections;
    OutputControls output;

    JUCE_DECLARE_NON_COPYABLE (TmvModulesComponent)
};
} // namespace tmv
