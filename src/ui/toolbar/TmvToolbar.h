#pragma once

#include "ui/base/EditorContext.h"
#include "ui/toolbar/UserGuide.h"
#include "ui/widgets/TmvButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tmv
{
/** The bar at the top of the editor: the caption "SCREEN SIZE" with the size buttons S, M, L and
    XL, the user guide button "?" and the gear that shows or hides the preferences. It works on
    the editor it is handed. Message thread. */
class TmvToolbar : public juce::Component,
                   public juce::Button::Listener
{
public:
    /** Opens an address and calls back, on the message thread and at most once, with whether it
        was shown (possibly after the call has returned). */
    using Launcher = std::function<void (const juce::URL&, BrowserLaunch::Done)>;

    /** A gear outline (a toothed ring around a hole) fitted to the component's bounds. */
    class PreferencesSymbol : public juce::Component
    {
    public:
        PreferencesSymbol();

        void paint (juce::Graphics& g) override;
        /** Fits the outline to (0, 0, width, height), proportions kept, centred. */
        void resized() override;

        const juce::Path& getOutline() const noexcept { return outline; }

    private:
        juce::Path outline;
    };

    /** Opens the running module's user guide through the desktop's browser (BrowserLaunch). The
        editor is not owned. */
    explicit TmvToolbar (EditorContext& editor);
    ~TmvToolbar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Replaces how "?" opens the address (tests give one that never starts a browser). */
    void setLauncher (Launcher newLauncher);
    /** Replaces the address "?" opens. */
    void setDocumentationAddress (const juce::URL& address);
    const juce::URL& getDocumentationAddress() const noexcept { return documentationAddress; }

    /** The alert's text when the address could not be shown: where the guide lies (a local file by
        its path). */
    static juce::String launchFailureMessage (const juce::URL& address);
    /** The alert's text when the guide's file is not there: where it belongs. */
    static juce::String missingGuideMessage (const juce::URL& address);

    /** Where the caption stands: the local bounds from y = 5, ending 3 pixels left of S. */
    juce::Rectangle<int> getCaptionArea() const noexcept;

    /** Button 0 to 3: S, M, L, XL. */
    TmvButton& getSizeButton (int index) noexcept { return *sizeButtons[juce::jlimit (0, 3, index)]; }
    TmvButton& getDocumentationButton() noexcept { return documentation; }
    TmvButton& getPreferencesButton() noexcept { return preferences; }
    PreferencesSymbol& getPreferencesSymbol() noexcept { return symbol; }

    /** The editor size of size button 0 to 3. */
    static juce::Rectangle<int> sizeOfButton (int index) noexcept;

private:
    void openDocumentation();
    /** The editor's own alert with the message, asynchronous; closing the editor dismisses it. */
    void showDocumentationAlert (const juce::String& message);

    EditorContext& editor;
    TmvButton sizeS, sizeM, sizeL, sizeXL, documentation, preferences;
    PreferencesSymbol symbol;
    TmvButton* const sizeButtons[4] = { &sizeS, &sizeM, &sizeL, &sizeXL };
    Launcher launcher;
    juce::URL documentationAddress;
    std::unique_ptr<BrowserLaunch> browserLaunch; // the default launcher's latest launch

    JUCE_DECLARE_NON_COPYABLE (TmvToolbar)
};
} // namespace tmv
