#pragma once

#include <juce_core/juce_core.h>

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
    silence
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
    juce::String outputFile;                // 32-bit float WAV of the first instance's output
    juce::String inputCopyFile;             // 32-bit float WAV of exactly what was fed in
    juce::String saveStateFile;             // host-level state blob, as getStateInformation gives it
    juce::String loadStateFile;             // host-level state blob handed to setStateInformation
    juce::String saveChunkFile;             // the plug-in's own chunk, unwrapped from the format's state
    juce::String loadChunkFile;             // the plug-in's own chunk, wrapped into the format's state and restored
    int settleMs = 0;                       // ms of message-thread time between restoring and preparing
    int stateInto = -1;                     // the one instance restored from the loaded state or chunk; -1: all
    int stateHexBytes = 8;                  // leading chunk bytes printed as "state-head"
    bool printInfo = false;
    bool reloadState = false;               // set the saved state again and compare a second save
    bool varyBlocks = false;
    juce::int64 varySeed = 0;               // seed of the block-length sequence
    int numInstances = 1;
    bool showHelp = false;
};

/** Parses the arguments (without the program name). Returns false with a message on bad input. */
bool parseHostOptions (const juce::StringArray& args, HostOptions& options, juce::String& error);

/** The usage text printed by --help and after an argument error. */
juce::String hostUsage();
