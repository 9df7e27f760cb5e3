#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** The plug-in formats tmvhost can load. */
enum class PluginFormatKind
{
    vst3,
    lv2
};

/** The generated stereo test signals. */
enum class SignalKind
{
    impulse,
    sine,
    noise,
    silence,
    burst
};

/** The thread that sets states while audio runs: the host's message thread, or a worker of its
    own (which takes the message manager lock around each set, as a host saving in the
    background must). */
enum class StateThreadKind
{
    message,
    worker
};

/** How a Standalone session ends the program: its window's close button as a window manager
    sends it, or a signal to its process (Ctrl+C in a terminal, a logout or service manager). */
enum class StandaloneEnd
{
    close,
    interrupt,
    terminate
};

/** Everything one tmvhost run is asked to do, as parsed from its command line. */
struct HostOptions
{
    PluginFormatKind format = PluginFormatKind::vst3;
    juce::String location;                  // VST3 bundle, LV2 bundle folder or LV2 URI
    double sampleRate = 48000.0;            // Hz
    int blockSize = 512;                    // samples, the largest block handed to the plug-in
    int numBlocks = 8;                      // blocks of generated signal
    juce::String inputFile;                 // WAV to process instead of a generated signal
    SignalKind signal = SignalKind::impulse;
    juce::int64 signalSeed = 1;             // seed of the noise signal
    juce::String outputFile;                // 32-bit float WAV of one instance's output
    int outputInstance = 0;                 // the instance whose output --out writes
    juce::String inputCopyFile;             // 32-bit float WAV of exactly what was fed in
    juce::String saveStateFile;             // host-level state blob, as getStateInformation gives it
    juce::String loadStateFile;             // host-level state blob handed to setStateInformation
    juce::String saveChunkFile;             // the plug-in's own chunk, unwrapped from the format's state
    juce::String saveChunksPrefix;          // every instance's chunk, to PREFIX-K.chunk
    juce::String loadChunkFile;             // the plug-in's own chunk, wrapped into the format's state and restored
    int prerollMs = 0;                      // ms of silent, real-time-paced blocks before the input (output dropped)
    int settleMs = 0;                       // ms of message-thread time between restoring and preparing
    int preparedSettleMs = 0;               // ms of message-thread time between preparing and the first block
    int stateInto = -1;                     // the one instance restored from the loaded state or chunk; -1: all
    int stateHexBytes = 8;                  // leading chunk bytes printed as "state-head"
    bool printInfo = false;
    bool reloadState = false;               // set the saved state again and compare a second save
    bool varyBlocks = false;
    juce::int64 varySeed = 0;               // seed of the block-length sequence
    int numInstances = 1;
    bool realtime = false;                  // pace the blocks at the sample rate's wall-clock time
    int warmUpBlocks = 0;                   // leading blocks per instance left out of the *-after-warm-up counts
    int allocationTraces = 0;               // call stacks of allocations after the warm-up to print
    int lockTraces = 0;                     // call stacks of lock calls after the warm-up to print
    juce::StringArray loadChunkFiles;       // one plug-in chunk per instance in turn, restored before processing
    juce::StringArray automationChunkFiles; // plug-in chunks set in turn while audio runs
    int automateEvery = 16;                 // blocks between two background actions
    bool roundTripWhileProcessing = false;  // get, set, get the first instance's state while audio runs
    StateThreadKind stateThread = StateThreadKind::worker;
    int oversizeBlock = -1;                 // this block holds twice the prepared block size; -1: none
    double reprepareRate = 0.0;             // Hz; prepared again at this rate, without a release, mid-run
    int reprepareAt = -1;                   // blocks before that re-preparation; -1: half of them
    bool randomDestroyOrder = false;
    juce::int64 destroySeed = 0;            // seed of the order in which instances are destroyed
    int editorCycles = 0;                   // times the first instance's editor is opened and closed while audio runs
    bool editorOpen = false;                // the first instance's editor stays open for the whole run
    bool editorCloseButton = false;         // the editor is ended by its window's close button
    bool editorDrive = false;               // a fixed XTest pointer script is played on the open editor
    juce::String editorSnapshotFile;        // PNG of the editor window's pixels at the end of the run
    std::vector<std::pair<int, int>> editorSizes; // width and height the host gives the open editor in turn at the end
    juce::String standaloneProgram;         // the Standalone to start and drive instead of loading a bundle
    StandaloneEnd standaloneEnd = StandaloneEnd::close;
    bool showHelp = false;
};

/** Parses the arguments (without the program name). Returns false with a message on bad input. */
bool parseHostOptions (const juce::StringArray& args, HostOptions& options, juce::String& error);

/** The usage text printed by --help and after an argument error. */
juce::String hostUsage();
