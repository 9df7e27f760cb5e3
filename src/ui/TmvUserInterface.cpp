#include "ui/TmvUserInterface.h"

#include "core/AudioProcessorAdapter.h"
#include "core/TmvGlobalProcessor.h"
#include "state/ParameterTable.h"
#include "ui/base/GuiResources.h"
#include "ui/base/PaintCache.h"
#include "ui/base/ParameterWrite.h"
#include "ui/global/TmvGlobalControlsComponent.h"
#include "ui/list/TmvListComponent.h"
#include "ui/presets/TmvPresetMenu.h"

namespace tmv
{
namespace
{
const auto uiSizeId = fourCharCode ("UiSz");

/** Down to a multiple of 50 (truncating), then into [low, high]. */
int snapSide (int value, int low, int high) noexcept
{
    return juce::jlimit (low, high, 50 * (value / 50));
}

PluginInstanceDatabase& theDatabase()
{
    auto* database = ensurePluginInstanceDatabase();
    jassert (database != nullptr);    // the editor's own processor has joined it
    return *database;
}
} // namespace

//==============================================================================
void TmvUserInterface::TmvUserInterfaceBoundsConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                                       const juce::Rectangle<int>&,
                                                                       const juce::Rectangle<int>&, bool, bool,
                                                                       bool, bool)
{
    bounds.setSize (snapSide (bounds.getWidth(), minimumWidth, maximumWidth),
                    snapSide (bounds.getHeight(), minimumHeight, maximumHeight));
}

//==============================================================================
TmvUserInterface::TmvUserInterface (AudioProcessorAdapter& processor) : juce::AudioProcessorEditor (processor)
{
    auto& database = theDatabase();
    selection = std::make_unique<PluginInstanceSelection> (database, processor.getPluginInstance());
    watcher = std::make_unique<InstanceListWatcher> (database);
    instanceList = std::make_unique<TmvListComponent> (*selection, *watcher, *this);

    instanceControls = std::make_unique<InstanceControlsContainer> (*selection, *this, watcher.get());
    instanceControls->selectionChanged();

    cornerResizer = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);

    if (auto* global = database.getGlobalProcessor())
    {
        globalParameters = &global->getGlobalParameters();
        // The last instance's global processor frees the process-wide images and typeface first.
        global->setGuiResourceReleaser (&releaseGuiResources);
        globalColumn = std::make_unique<TmvGlobalControlsComponent> (*globalParameters, *this);
        globalControls.addAndMakeVisible (*globalColumn);
        stage = std::make_unique<StageComponent> (*selection, *watcher, *globalParameters);
    }

    auto* global = database.getGlobalProcessor();
    preferences = std::make_unique<TmvPreferences> (global != nullptr ? &global->getSettings() : nullptr);

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setName ("TmvUserInterface");

    addAndMakeVisible (toolbar);
    addAndMakeVisible (*instanceList);
    // The arrows move the instance selection wherever the focus is, unless a child used them.
    addKeyListener (instanceList.get());
    addAndMakeVisible (globalControls);
    addAndMakeVisible (*instanceControls);
    addAndMakeVisible (getStage());
    addAndMakeVisible (*cornerResizer);

    setLookAndFeel (&lookAndFeel);
    addChildComponent (*preferences);

    // The wrappers read the limits from the constrainer: a VST3 host may resize the view to any
    // size within them (canResize, checkSizeConstraint), and a size an LV2 host asks for goes
    // through the same snapping as the grip. The corner grip stays the editor's one resizer.
    constrainer.setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setResizable (true, false);
    setConstrainer (&constrainer);

    restoreSize();

    // An LV2 host's GTK window takes its size from the hints of the wrapper's window, which JUCE
    // leaves without a base size: without them jalv grows with the editor and never shrinks.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_LV2)
    {
        const juce::Rectangle<int> smallest (minimumWidth, minimumHeight), largest (maximumWidth, maximumHeight);
        hostWindowHints = std::make_unique<HostWindowSizeHints> (*this, smallest, largest);
    }
}

TmvUserInterface::~TmvUserInterface()
{
    hostWindowHints.reset();

    if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
        juce::Component::unfocusAllComponents();

    modals.dismissAll();
    removeKeyListener (instanceList.get());
    setConstrainer (nullptr);
    setLookAndFeel (nullptr);

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void TmvUserInterface::togglePreferences()
{
    preferences->setVisible (! preferences->isVisible());
}

std::unique_ptr<juce::Component> TmvUserInterface::createPresetMenu (juce::Component& anchor, PluginInstance& instance,
                                                                     const juce::File& currentPreset,
                                                                     InstanceListWatcher* instanceWatcher)
{
    auto menu = std::make_unique<TmvPresetMenu> (anchor, *this, instance, currentPreset, instanceWatcher);
    addAndMakeVisible (*menu);
    menu->componentMovedOrResized (*this, true, true);
    return menu;
}

juce::Rectangle<int> TmvUserInterface::sizeFromText (const juce::String& text)
{
    const auto r = juce::Rectangle<int>::fromString (text);

    if (r.getWidth() == 0 || r.getHeight() == 0)
        return { r.getX(), r.getY(), defaultWidth, defaultHeight };

    return { r.getX(), r.getY(), juce::jlimit (minimumWidth, maximumWidth, r.getWidth()),
             juce::jlimit (minimumHeight, maximumHeight, r.getHeight()) };
}

void TmvUserInterface::restoreSize()
{
    const auto text = globalParameters != nullptr ? globalParameters->getString (uiSizeId) : juce::String();
    const auto stored = juce::Rectangle<int>::fromString (text);
    const auto wanted = sizeFromText (text);

    if (stored.getWidth() == 0 || stored.getHeight() == 0 || (stored.getX() == -1 && stored.getY() == -1))
        setSize (wanted.getWidth(), wanted.getHeight());
    else if (wanted != getBounds())
        setBounds (wanted);
}

void TmvUserInterface::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    toolbar.setBounds (20, 56, w - 40, 26);
    instanceList->setBounds (20, 82, 290, h - 82);
    globalControls.setBounds (w - 260, instanceList->getY(), 240, instanceList->getHeight());
    if (globalColumn != nullptr)
        globalColumn->setBounds (globalControls.getLocalBounds());
    instanceControls->setBounds (instanceList->getRight(), h - 258, w - 570, 258);

    stageArea = juce::Rectangle<int>::leftTopRightBottom (instanceList->getRight(), instanceList->getY(),
                                                          globalControls.getX(), instanceControls->getY());
    getStage().setBounds (stageArea.reduced (5));
    cornerResizer->setBounds (w - 10, h - 10, 10, 10);

    if (globalParameters != nullptr)
    {
        // Only a real change is written: the host then saves nothing new for a plain re-layout.
        const auto text = getBounds().toString();

        if (globalParameters->getString (uiSizeId) != text)
            writeParameter (*globalParameters, uiSizeId, text);
    }

    preferences->setTopLeftPosition (w / 2 - 300, h / 2 - 155);
    repaint();
}

void TmvUserInterface::paint (juce::Graphics& g)
{
    if (hostWindowHints != nullptr)
        hostWindowHints->editorPainted();

    // The frame lies at the bottom of the editor and covers it opaquely, so its cached image gives
    // exactly the pixels of drawing it, whatever the target held. The panels' own backgrounds lie
    // on the frame with nothing between: they go into its image too, and skip their drawing while
    // the editor paints from it (until paintOverChildren).
    const auto parts = frameParts();
    for (auto* part : parts)
        PaintCache::setHeld (*part, false);

    // Only a paint of the whole editor draws from the image: the lines of a part cut by a smaller
    // clip are drawn straight, as their antialiasing at the clip's edge differs from the image's.
    if (frameIsOpaque() && PaintCache::drawsUnscaled (g) && g.getClipBounds().contains (getLocalBounds()))
    {
        const auto* background = backgroundImage.getPixelData();
        PaintCache::Key key { getWidth(), getHeight(), stageArea.getX(), stageArea.getY(), stageArea.getWidth(),
                              stageArea.getHeight(), (std::int64_t) reinterpret_cast<std::intptr_t> (background) };
        for (auto* part : parts)
        {
            const auto area = getLocalArea (part, part->getLocalBounds());
            key.insert (key.end(), { (std::int64_t) reinterpret_cast<std::intptr_t> (part), area.getX(), area.getY(),
                                     area.getWidth(), area.getHeight(), part->isVisible() ? 1 : 0 });
        }

        frameCache.draw (g, getWidth(), getHeight(), std::move (key),
                         [this, &parts] (juce::Graphics& frame) {
                             paintFrame (frame);
                             for (auto* part : parts)
                                 PaintCache::paintPart (frame, *this, *part);
                         });

        for (auto* part : parts)
            PaintCache::setHeld (*part, true);
    }
    else
    {
        paintFrame (g);
    }
}

std::vector<juce::Component*> TmvUserInterface::frameParts() const
{
    std::vector<juce::Component*> parts { instanceList.get(), &instanceList->getList() };
    if (globalColumn != nullptr)
        parts.push_back (globalColumn.get());
    parts.push_back (instanceControls.get());
    if (auto* controls = instanceControls->getControls())
        parts.push_back (controls);
    return parts;
}

bool TmvUserInterface::frameIsOpaque() const
{
    const auto x = (int) ((float) (getWidth() - backgroundImage.getWidth()) * 0.5f);
    return backgroundImage.isValid() && ! backgroundImage.hasAlphaChannel() && x <= 0
           && x + backgroundImage.getWidth() >= getWidth();
}

void TmvUserInterface::paintFrame (juce::Graphics& g)
{
    if (backgroundImage.isValid())
    {
        const auto x = (int) ((float) (getWidth() - backgroundImage.getWidth()) * 0.5f);
        drawGuiImage (g, backgroundImage, x, 0);

        // The image is 1000 pixels tall and the editor up to 1100: its last row carries on below
        // it, so no part of the window is left unpainted.
        const auto below = getHeight() - backgroundImage.getHeight();

        if (below > 0)
        {
            // Row by row, unscaled: a stretched draw would blend the row's ends with transparency.
            const auto lastRow = backgroundImage.getClippedImage ({ 0, backgroundImage.getHeight() - 1,
                                                                    backgroundImage.getWidth(), 1 });

            for (int y = backgroundImage.getHeight(); y < getHeight(); ++y)
                if (g.clipRegionIntersects ({ x, y, lastRow.getWidth(), 1 }))
                    g.drawImageAt (lastRow, x, y);
        }
    }

    drawSideStrip (g, { 0, 0, 20, getHeight() });
    drawSideStrip (g, { getWidth() - 20, 0, 20, getHeight() });
    drawWideRaisedBevel (g, stageArea);
    drawStageWell (g, stageArea);
}

void TmvUserInterface::paintOverChildren (juce::Graphics& g)
{
    for (auto* part : frameParts())
        PaintCache::setHeld (*part, false);

    drawStageGloss (g, stageArea);
}
} // namespace tmv
