#pragma once

#include "core/PresetFile.h"
#include "ui/base/TmvLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
/** The details of the preset selected in the preset menu: its name and its instrument, library
    and microphone-position texts, each edited in place by double click. An edit rewrites the
    file at once: the file is read again just before, so only the three texts change, and every
    instance whose current preset it is reads it again. A file that cannot be read leaves the
    fields empty and disabled. Message thread. */
class TmvPresetComponent : public juce::Component,
                           public juce::Label::Listener
{
public:
    TmvPresetComponent();
    ~TmvPresetComponent() override;

    /** Shows a preset; the file already shown is not read again. */
    void setPresetFile (const juce::File& file);

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Rewrites the shown file with the three texts. */
    void labelTextChanged (juce::Label* label) override;

    /** Area of text row i (0 instrument, 1 library, 2 microphone position): (6, 26 + 51 i, W − 12, 50). */
    juce::Rectangle<int> getRowArea (int row) const;

    /** The shown preset as last read or written. */
    const PresetFile& getRecord() const noexcept { return record; }
    /** Whether a preset is shown (the fields can be edited). */
    bool isShowingPreset() const noexcept { return showing; }

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    TmvLabel& getInstrumentLabel() noexcept { return instrumentLabel; }
    TmvLabel& getLibraryLabel() noexcept { return libraryLabel; }
    TmvLabel& getMicrophonePositionLabel() noexcept { return microphonePositionLabel; }

private:
    /** Texts from the record (or empty), fields enabled while a preset is shown. */
    void showRecord();

    PresetFile record;
    bool showing = false;
    juce::Label titleLabel;
    TmvLabel instrumentLabel;
    TmvLabel libraryLabel;
    TmvLabel microphonePositionLabel;

    JUCE_DECLARE_NON_COPYABLE (TmvPresetComponent)
};
} // namespace tmv
