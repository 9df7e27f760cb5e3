#include "BackgroundActivity.h"

#include "StateChunk.h"

#include <chrono>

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
    return hasStateWork() || options.editorCycles > 0;
}

void BackgroundActivity::begin (const std::atomic<int>& blocksDone)
{
    progress = &blocksDone;
    nextStateBlock = options.automateEvery;
    // The editor opens at evenly spaced points of the run and closes halfway to the next one.
    nextEditorBlock = totalBlocks / (2 * options.editorCycles + 1);

    if (hasStateWork() && options.stateThread == StateThreadKind::worker)
        worker = std::thread ([this] { workerLoop(); });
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

    if (hasStateWork() && options.stateThread == StateThreadKind::message && done >= nextStateBlock)
    {
        stateAction();
        nextStateBlock = done + options.automateEvery;
    }

    if (editorCycles >= options.editorCycles || noEditor || done < nextEditorBlock)
        return;

    const auto spacing = juce::jmax (1, totalBlocks / (2 * options.editorCycles + 1));

    if (editor == nullptr)
    {
        auto& instance = plugins.front()->instance();
        editor.reset (instance.hasEditor() ? instance.createEditorIfNeeded() : nullptr);

        if (editor == nullptr)
        {
            noEditor = true;
            return;
        }

        // In a window of the host's, as a host shows it; the window does not own the editor.
        editorWindow = std::make_unique<juce::DocumentWindow> ("tmvhost editor", juce::Colours::black,
                                                               juce::DocumentWindow::closeButton);
        editorWindow->setContentNonOwned (editor.get(), true);
        editorWindow->setVisible (true);
    }
    else
    {
        closeEditor();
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
        closeEditor();
}

void BackgroundActivity::closeEditor()
{
    editorWindow = nullptr;
    editor = nullptr;
    ++editorCycles;
}
