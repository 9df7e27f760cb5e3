#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tmv
{
class TmvAudioProcessor;
class TmvUserInterface;
} // namespace tmv

namespace tmvtest
{
/** Sizes the component (when w and h are above 0) and paints it with its children into an ARGB
    image, offscreen: no peer, no window. */
juce::Image renderComponent (juce::Component& component, int w = 0, int h = 0);

/** Writes the image as PNG; false when the file cannot be written. */
bool writePng (const juce::Image& image, const juce::File& file);

/** Tolerance of a golden comparison: a pixel matches when every channel is within maxLevels; the
    image matches when at least minMatchingShare of its pixels do. */
struct GoldenTolerance
{
    int maxLevels = 2;
    double minMatchingShare = 0.999;
};

/** The one tolerance every golden uses. */
constexpr GoldenTolerance goldenTolerance {};

/** Share of pixels (0..1) whose every channel lies within maxLevels; 0 when the sizes differ. */
double matchingShare (const juce::Image& a, const juce::Image& b, int maxLevels);

/** Compares with tests/ui/golden/NAME.png. A mismatch writes NAME.actual.png and NAME.diff.png into
    the build tree and fails the test. With TAMVIRA_UPDATE_GOLDEN=1 it writes the golden instead
    (for a human to look at before committing; never in CI). */
void expectMatchesGolden (const juce::Image& image, const juce::String& name,
                          GoldenTolerance tolerance = goldenTolerance);

/** Where golden images live in the source tree. */
juce::File goldenDirectory();

/** Builds mouse events at local points of a component and calls its mouse callbacks directly. */
class MouseDriver
{
public:
    explicit MouseDriver (juce::Component& target);

    juce::MouseEvent eventAt (juce::Point<float> local, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                              int clicks = 1) const;
    void move (juce::Point<float> local);
    void enter (juce::Point<float> local);
    void exit (juce::Point<float> local);
    void down (juce::Point<float> local);
    void drag (juce::Point<float> local);
    void up (juce::Point<float> local);
    void click (juce::Point<float> local);
    void doubleClick (juce::Point<float> local);

private:
    juce::Component& target;
    juce::Point<float> downAt;
    juce::Time downTime;
};

/** Clicks and keys as the window system delivers them: through the peer of a component on the
    desktop, so the framework's own focus handling runs. Each click and key drains the message
    queue after it (a button pressed by a key clicks through a posted message). */
class PeerDriver
{
public:
    /** The component must be on the desktop (it has a peer). */
    explicit PeerDriver (juce::Component& onDesktop);

    /** A left click at a local point of a component inside the one on the desktop; a second after
        the previous click, so no two clicks make a double click. */
    void click (juce::Component& component, juce::Point<int> local);
    /** A click at the centre of the component. */
    void click (juce::Component& component);
    void key (int code, juce::ModifierKeys mods = {});

private:
    juce::Component& top;
    juce::ComponentPeer& peer;
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** Real processors as the plug-in factory makes them, named "Instance N" with distinct colours,
    and an editor on the first. Message thread. */
class EditorFixture
{
public:
    explicit EditorFixture (int numInstances = 2, bool withEditor = true);
    ~EditorFixture();

    /** Adds one more processor, named and coloured as the others. */
    tmv::TmvAudioProcessor& addProcessor();
    /** Destroys the processor at the index (the editor must not be on it). */
    void removeProcessor (int index);
    /** Hands the processor at the index over to the caller (to destroy it on another thread). */
    std::unique_ptr<tmv::TmvAudioProcessor> takeProcessor (int index);

    /** Builds the editor on the first processor (replacing one that exists). */
    tmv::TmvUserInterface& openEditor();
    void closeEditor();

    tmv::TmvUserInterface* editor() const noexcept { return editorWindow.get(); }
    tmv::TmvAudioProcessor& processor (int index) const { return *processors.at ((size_t) index); }
    int numProcessors() const noexcept { return (int) processors.size(); }

private:
    std::vector<std::unique_ptr<tmv::TmvAudioProcessor>> processors;
    std::unique_ptr<tmv::TmvUserInterface> editorWindow;
    int namesGiven = 0;
};

/** Installs a juce::Logger that fails the running test on every JUCE assertion, and restores the
    previous logger when it goes. */
class AssertionFailingLogger : public juce::Logger
{
public:
    AssertionFailingLogger();
    ~AssertionFailingLogger() override;

    void logMessage (const juce::String& message) override;

    /** Number of assertions seen. */
    int getNumAssertions() const noexcept { return assertions; }

private:
    juce::Logger* previous = nullptr;
    int assertions = 0;
};
} // namespace tmvtest
