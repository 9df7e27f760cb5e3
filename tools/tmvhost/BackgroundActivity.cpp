#include "BackgroundActivity.h"

#include "StateChunk.h"

#include <chrono>
#include <functional>

BackgroundActivity::BackgroundActivity (std::vector<std::unique_ptr<HostedPlugin>>& pluginsToUse,
                                        const HostOptions& optionsToUse,
                                        std::vector<std::vector<juce::MemoryBlock>> automationStates,
                                        int numBlocks)
    : plugins (pluginsToUse), options (optionsToUse), automation (std::move (automationStates)), totalBlocks (numBlocks)
{
}

BackgroundActivity::~BackgroundActivity()
{
    end();
}

bool BackgroundActivity::hasStateWork() const
{
    return ! automation.empty() || options.roundTripWhileProcessing;
}

bool BackgroundActivity::hasWork() const
{
    return hasStateWork() || options.editorCycles > 0 || options.editorOpen;
}

namespace juce
{
// The platform's one-message dispatch (juce_events, Linux), with no waiting when nothing is due.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
/** A person's pace: the editor's message thread handles one event before the next comes. */
constexpr double stepSpacingMs = 30.0;
/** Time for the window to be mapped and painted before the first event. */
constexpr double firstStepDelayMs = 400.0;

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

/** The host's window around the editor. Its close button, or a window manager's close request,
    hides the window and asks the host to close the editor: the window cannot delete itself or
    its content inside its own callback. */
class EditorWindow final : public juce::DocumentWindow
{
public:
    explicit EditorWindow (std::function<void()> onCloseToUse)
        : DocumentWindow ("tmvhost editor", juce::Colours::black, juce::DocumentWindow::closeButton),
          onClose (std::move (onCloseToUse))
    {
    }

    void closeButtonPressed() override
    {
        setVisible (false);
        onClose();
    }

private:
    std::function<void()> onClose;
};

juce::MemoryBlock pluginChunk (PluginFormatKind format, HostedPlugin& plugin)
{
    juce::MemoryBlock chunk;
    extractPluginChunk (format, plugin.getState(), chunk);
    return chunk;
}
} // namespace

bool BackgroundActivity::openEditor()
{
    auto& instance = plugins.front()->instance();
    editor.reset (instance.hasEditor() ? instance.createEditorIfNeeded() : nullptr);

    if (editor == nullptr)
    {
        noEditor = true;
        return false;
    }

    // In a window of the host's, as a host shows it; the window does not own the editor.
    closeRequested = false;
    editorWindow = std::make_unique<EditorWindow> ([this] { closeRequested = true; });
    editorWindow->setContentNonOwned (editor.get(), true);
    editorWindow->setTopLeftPosition (0, 0);
    editorWindow->setVisible (true);
    return true;
}

void BackgroundActivity::begin (const std::atomic<int>& blocksDone)
{
    progress = &blocksDone;
    nextStateBlock = options.automateEvery;
    // The editor opens at evenly spaced points of the run and closes halfway to the next one.
    nextEditorBlock = totalBlocks / (2 * options.editorCycles + 1);

    if (hasStateWork() && options.stateThread == StateThreadKind::worker)
        worker = std::thread ([this] { workerLoop(); });

    if (options.editorOpen && openEditor())
    {
        openedSize = editor->getLocalBounds();

        if (options.editorDrive)
        {
            driver = std::make_unique<EditorDriver>();
            script = editorPointerScript (editor->getWidth(), editor->getHeight());
            nextStepAt = nowMs() + firstStepDelayMs;
            chunkBeforeScript = pluginChunk (options.format, *plugins.front());
        }
    }
}

void BackgroundActivity::playPointerStep()
{
    const auto& step = script[nextStep++];
    const auto screen = editor->localPointToGlobal (step.at);
    nextStepAt = nowMs() + stepSpacingMs;

    // The server would clamp a point beyond its screen to the edge: the step would land elsewhere.
    if (! driver->getScreenBounds().contains (screen))
    {
        ++pointerEventsOffScreen;
        return;
    }

    using K = PointerStep::Kind;
    bool sent = driver->moveTo (screen);

    if (step.kind == K::press || step.kind == K::release)
        sent = driver->setButton (1, step.kind == K::press) && sent;
    else if (step.kind == K::wheelUp || step.kind == K::wheelDown)
        sent = driver->setButton (step.kind == K::wheelUp ? 4 : 5, true) && driver->setButton (step.kind == K::wheelUp ? 4 : 5, false)
               && sent;

    pointerEvents += sent ? 1 : 0;
}

void BackgroundActivity::finishEditorRun()
{
    if (driver != nullptr && driver->isReady())
    {
        // Steps the run was too short for are played now, at the same pace.
        while (nextStep < script.size())
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (juce::jmax (1, (int) (nextStepAt - nowMs())));

            if (nowMs() >= nextStepAt)
                playPointerStep();
        }

        driver->sync();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        chunkChangedByEditor = pluginChunk (options.format, *plugins.front()) != chunkBeforeScript;
    }

    // As a host that resizes its window: the hosted view checks the size with the plug-in (VST3
    // checkSizeConstraint, LV2 the UI's resize) and takes the size the plug-in allows.
    for (const auto& size : options.editorSizes)
    {
        editor->setSize (size.first, size.second);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        settledSizes.add (juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight()));
    }

    if (options.editorSnapshotFile.isNotEmpty())
    {
        if (driver == nullptr)
            driver = std::make_unique<EditorDriver>();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        const auto image = driver->grab (editor->getScreenBounds());
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.editorSnapshotFile);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        snapshotDone = image.isValid() && out.openedOk() && png.writeImageToStream (image, out);
    }
}

void BackgroundActivity::workerLoop()
{
    while (! stopWorker.load())
    {
        if (progress->load() < nextStateBlock)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            continue;
        }

        {
            // A host working off the message thread holds its lock, so no message of its own
            // (timers, the other state calls) runs in between.
            const juce::MessageManagerLock lock;
            stateAction();
        }

        nextStateBlock = progress->load() + options.automateEvery;
    }

    workerStopped = true;
}

void BackgroundActivity::stateAction()
{
    if (! automation.empty())
    {
        const auto& states = automation[nextAutomation++ % automation.size()];

        for (size_t k = 0; k < plugins.size(); ++k)
            plugins[k]->setState (states[k]);

        ++sets;
    }

    if (options.roundTripWhileProcessing)
    {
        auto& first = *plugins.front();
        const auto saved = first.getState();
        first.setState (saved);
        const auto again = first.getState();
        ++trips;

        if (saved != again)
        {
            ++mismatches;
            juce::MemoryBlock savedChunk, againChunk;

            if (! extractPluginChunk (options.format, saved, savedChunk)
                || ! extractPluginChunk (options.format, again, againChunk) || savedChunk != againChunk)
                ++chunkMismatches;
        }
    }
}

void BackgroundActivity::onMessageThread()
{
    const auto done = progress->load();

    if (closeRequested && editor != nullptr)
    {
        closeEditor();
        ++closesByButton;
    }

    if (hasStateWork() && options.stateThread == StateThreadKind::message && done >= nextStateBlock)
    {
        stateAction();
        nextStateBlock = done + options.automateEvery;
    }

    if (driver != nullptr && driver->isReady() && editor != nullptr && nextStep < script.size() && nowMs() >= nextStepAt)
        playPointerStep();

    if (editorCycles >= options.editorCycles || noEditor || done < nextEditorBlock)
        return;

    const auto spacing = juce::jmax (1, totalBlocks / (2 * options.editorCycles + 1));

    if (editor == nullptr)
    {
        if (! openEditor())
            return;
    }
    else
    {
        endEditor();
    }

    nextEditorBlock = done + spacing;
}

void BackgroundActivity::end()
{
    stopWorker = true;

    // The worker may be waiting for the message manager lock: keep the message loop running.
    while (worker.joinable() && ! workerStopped.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    if (worker.joinable())
        worker.join();

    if (editor != nullptr)
    {
        if (options.editorOpen)
            finishEditorRun();

        endEditor();
    }
}

void BackgroundActivity::endEditor()
{
    if (options.editorCloseButton)
    {
        if (driver == nullptr)
            driver = std::make_unique<EditorDriver>();

        // The window manager's close request, as a user's click on the close button sends it; the
        // window answers it when the message loop next reads the display.
        const auto window = (unsigned long) (juce::pointer_sized_uint) editorWindow->getWindowHandle();
        const auto giveUpAt = nowMs() + 2000.0;

        if (driver->requestClose (window))
            while (! closeRequested && nowMs() < giveUpAt)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        if (closeRequested)
            ++closesByButton;
    }

    closeEditor();
}

void BackgroundActivity::closeEditor()
{
    // JUCE's embedding of a plug-in's X window (the VST3 and LV2 editors) answers the window's
    // ConfigureNotify with an asynchronous call that holds a plain pointer to the embedding:
    // deleting the editor while one is queued leaves it to run on freed memory. The queue is run
    // dry first; events that come later no longer find the embedding.
    drainMessageQueue();
    editorWindow = nullptr;
    editor = nullptr;
    ++editorCycles;
}

void BackgroundActivity::drainMessageQueue()
{
    // Bounded: a host's timers keep posting, but between two of them the queue runs dry.
    const auto giveUpAt = nowMs() + 2000.0;

    while (juce::dispatchNextMessageOnSystemQueue (true) && nowMs() < giveUpAt)
    {
    }
}
