#pragma once

#include "support/DispatchLoop.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tmvtest
{
/** A private folder tree for one test: HOME, TMPDIR and the XDG folders of this process (and so
    of every tmvhost it starts) point into it, DISPLAY and LV2_PATH are unset, so a run touches
    no real user settings, needs no X server and finds bundles only where it is told. The
    previous environment comes back and the tree is deleted on destruction. */
class Sandbox
{
public:
    Sandbox();
    ~Sandbox();

    juce::File home() const { return root.getChildFile ("home"); }
    juce::File temp() const { return root.getChildFile ("tmp"); }
    juce::File work() const { return root.getChildFile ("work"); }

    /** A path in the work folder, as an argument for tmvhost. */
    juce::String path (const juce::String& name) const { return work().getChildFile (name).getFullPathName(); }

private:
    juce::File root;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment;
};

/** What one tmvhost run printed and returned. */
struct HostResult
{
    int exitCode = -1;
    juce::String output;                           // stdout and stderr together
    std::map<juce::String, juce::String> values;   // the "key: value" lines

    juce::String value (const juce::String& key) const;
    bool has (const juce::String& key) const { return values.count (key) != 0; }
};

/** The screen of the X server a run gets of its own: wide enough for the largest editor. */
constexpr int ownScreenWidth = 1920, ownScreenHeight = 1200;

/** The command, run under an X server of its own (tools/ci/own-display.sh) with a screen of ownScreenWidth ×
    ownScreenHeight; the run's DISPLAY is that server's. */
juce::StringArray onOwnScreen (const juce::StringArray& command);

/** The key of the line through which runProgram learns the command's exit status (taken out
    of the output it returns). */
constexpr const char* exitStatusKey = "program-exit-status";

/** Runs the command and waits for it, collecting its output and "key: value" lines; exitCode is
    the command's status as a shell gives it (128 + the signal for a killed one, -1 when no
    status came back); adds a test
    failure when the output holds a JUCE assertion the run does not ask for (a host calling state
    from its worker thread, a block beyond the prepared size). */
HostResult runProgram (const juce::StringArray& command);

/** Runs the built tmvhost with the arguments and waits for it; with the report, --info is added
    for the "key: value" lines the tests read, without it tmvhost prints its summary for a person.
    With ownScreen it runs under an X server of its own (onOwnScreen). */
HostResult runTmvhost (const juce::StringArray& args, bool withReport = true, bool ownScreen = false);

/** Reads a whole WAV file; an empty buffer when it cannot be read. */
juce::AudioBuffer<float> readWav (const juce::String& path);

/** Reads a whole file's bytes. */
juce::MemoryBlock readBytes (const juce::String& path);

/** Writes the bytes to a file, replacing it; false when it cannot be written. */
bool writeBytes (const juce::String& path, const juce::MemoryBlock& bytes);

/** A built bundle and the tmvhost option that loads it. */
struct BundleFormat
{
    const char* name;
    const char* option;
    const char* location;
    bool isLv2;
};

extern const BundleFormat vst3Bundle;
extern const BundleFormat lv2Bundle;

/** Runs tmvhost on the bundle with the extra arguments (on a screen of its own: see runTmvhost). */
HostResult runBundle (const BundleFormat& format, const juce::StringArray& args, bool ownScreen = false);

/** The run's exit code and whole output, for failure messages. */
std::string describeRun (const HostResult& result);

/** A reported value as a number; NaN when the key is missing or not a number. */
double numberValue (const HostResult& result, const juce::String& key);

/** Parameter values to put into a chunk: parameter id and value. */
using ParameterEdits = std::vector<std::pair<std::int32_t, juce::var>>;

/** The plug-in chunk with values replaced in its instance part and in its global part, decoded
    and encoded by the engine's own set-stream serializer; the magic and every other pair stay as
    they were. Empty when a part does not parse to its end or lacks an edited id. */
juce::MemoryBlock withParameterValues (const juce::MemoryBlock& chunk, const ParameterEdits& instanceEdits,
                                       const ParameterEdits& globalEdits = {});

/** A parameter's value in a chunk (instance part first, then global part); void when absent. */
juce::var parameterValue (const juce::MemoryBlock& chunk, std::int32_t id);

/** The four-character codes of the parameters whose stored bytes differ between two chunks, by
    part ("instance: PiNa PoSi; global: -"), for failure messages. */
juce::String describeChunkDifference (const juce::MemoryBlock& a, const juce::MemoryBlock& b);
/** Burst bound of every run, in dB over the input peak: no output sample may be louder. In the
    default scene every level parameter is at 0 dB and the chain adds its fixed +4.5 dB of headroom
    compensation; the room's share is the direct path's distance factor 4/r, +12 dB at 1 m (a seated
    source stays farther from every capsule), with up to +7.5 dB more where its early reflections,
    each weaker than the direct sound, meet it in phase. A scene's level parameters add their own
    gain to it. A fault's burst (a tap set switched without its cross-fade, a stale or uninitialised
    buffer, an unstable filter) is far louder than that. */
constexpr double burstBoundDb = 4.5 + 19.5;

/** Adds a test failure unless every output sample of the run was finite and not subnormal and
    the outputs' peak stayed within burstBoundDb plus extraGainDb (dB) of the input peak. */
void expectCleanOutput (const HostResult& result, double extraGainDb = 0.0);

/** Sandboxed runs of tmvhost against one bundle, with the plug-in's default chunk at hand. */
class BundleHost
{
public:
    /** Saves the default chunk of a settled instance with one short run; ready() tells whether
        that worked. */
    explicit BundleHost (const BundleFormat& format);

    HostResult run (const juce::StringArray& args, bool ownScreen = false) const
    {
        return runBundle (format, args, ownScreen);
    }

    /** Writes the default chunk with the edits to a file of the sandbox; its path, or empty when
        the edit failed. */
    juce::String writeChunk (const juce::String& name, const ParameterEdits& instanceEdits,
                             const ParameterEdits& globalEdits = {}) const;

    bool ready() const { return defaultChunk.getSize() > 4; }
    const juce::MemoryBlock& getDefaultChunk() const { return defaultChunk; }

    const BundleFormat& format;
    Sandbox sandbox;

private:
    juce::MemoryBlock defaultChunk;
};
} // namespace tmvtest
