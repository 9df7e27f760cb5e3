#pragma once

#include "EditorDriver.h"
#include "HostOptions.h"
#include "HostedPlugin.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

/** What a host does to its instances while their audio runs: sets states in turn (automation of
    the sources, as a host restoring snapshots does), gets, sets and gets the first instance's
    state back and compares the two, and opens and closes the first instance's editor, or keeps it
    open for the whole run and plays a pointer script on it. State actions are paced by the blocks
    the audio thread has finished: one every options.automateEvery blocks; pointer steps by the
    wall clock. State actions run on the thread options.stateThread names; the editor always on
    the message thread. */
class BackgroundActivity
{
public:
    /** automationStates[i][k]: host-level state i for instance k, made on the message thread. */
    BackgroundActivity (std::vector<std::unique_ptr<HostedPlugin>>& plugins, const HostOptions& options,
                        std::vector<std::vector<juce::MemoryBlock>> automationStates, int totalBlocks);
    ~BackgroundActivity();

    /** Message thread, before the audio thread starts; blocksDone is advanced by the audio thread. */
    void begin (const std::atomic<int>& blocksDone);

    /** Message thread, between its messages while audio runs. */
    void onMessageThread();

    /** Message thread, after the audio thread has stopped: ends the worker, closes the editor. */
    void end();

    bool hasWork() const;
    int stateSets() const { return sets.load(); }
    int roundTrips() const { return trips.load(); }
    int roundTripMismatches() const { return mismatches.load(); }
    int roundTripChunkMismatches() const { return chunkMismatches.load(); }
    int editorCyclesDone() const { return editorCycles; }
    bool editorMissing() const { return noEditor; }
    /** Pointer events the server accepted. */
    int editorEvents() const { return pointerEvents; }
    /** Steps left out because their point lay beyond the screen. */
    int editorEventsOffScreen() const { return pointerEventsOffScreen; }
    /** The open editor's size, as the host's window holds it. */
    juce::Rectangle<int> editorSize() const { return openedSize; }
    /** Whether the first instance's chunk differed after the pointer script from before it. */
    bool editorChangedChunk() const { return chunkChangedByEditor; }
    /** Whether the snapshot was written. */
    bool snapshotWritten() const { return snapshotDone; }
    /** With --editor-sizes: the size the editor window settled at after each requested one, as
        "WxH" texts in their order. */
    const juce::StringArray& editorSettledSizes() const { return settledSizes; }
    /** Times the editor's window asked to close (its close button, a window manager's request)
        and the editor was closed for it. */
    int editorClosesByButton() const { return closesByButton; }

private:
    bool hasStateWork() const;
    void stateAction();
    void workerLoop();
    bool openEditor();
    void closeEditor();
    /** Ends the editor the way the options say: closed by the host, or by its window's close button. */
    void endEditor();
    /** Message thread: dispatches what is due until nothing is (at most 2 s). */
    void drainMessageQueue();
    void playPointerStep();
    void finishEditorRun();

    std::vector<std::unique_ptr<HostedPlugin>>& plugins;
    const HostOptions& options;
    std::vector<std::vector<juce::MemoryBlock>> automation;
    int totalBlocks = 0;
    const std::atomic<int>* progress = nullptr;

    int nextStateBlock = 0;
    size_t nextAutomation = 0;
    std::atomic<int> sets { 0 };
    std::atomic<int> trips { 0 };
    std::atomic<int> mismatches { 0 };
    std::atomic<int> chunkMismatches { 0 };
    std::atomic<bool> stopWorker { false };
    std::atomic<bool> workerStopped { false };
    std::thread worker;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> editorWindow;
    int editorCycles = 0;
    int nextEditorBlock = 0;
    bool noEditor = false;
    /** Set by the window's close button; the editor is closed on the message thread's next turn. */
    bool closeRequested = false;
    int closesByButton = 0;

    std::unique_ptr<EditorDriver> driver;
    std::vector<PointerStep> script;
    size_t nextStep = 0;
    double nextStepAt = 0.0;    // ms on the high-resolution counter
    int pointerEvents = 0;
    int pointerEventsOffScreen = 0;
    juce::Rectangle<int> openedSize;
    juce::MemoryBlock chunkBeforeScript;
    bool chunkChangedByEditor = false;
    bool snapshotDone = false;
    juce::StringArray settledSizes;
};
