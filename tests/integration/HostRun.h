#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <optional>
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

/** Runs the built tmvhost with the arguments and waits for it. */
HostResult runTmvhost (const juce::StringArray& args);

/** Reads a whole WAV file; an empty buffer when it cannot be read. */
juce::AudioBuffer<float> readWav (const juce::String& path);

/** Reads a whole file's bytes. */
juce::MemoryBlock readBytes (const juce::String& path);
} // namespace tmvtest
