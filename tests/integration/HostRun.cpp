#include "HostRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
const char* const sandboxedVariables[] = { "HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                           "XDG_DOCUMENTS_DIR", "DISPLAY", "WAYLAND_DISPLAY", "LV2_PATH" };
} // namespace

namespace tmvtest
{
Sandbox::Sandbox()
{
    root = juce::File::getSpecialLocation (juce::File::tempDirectory)
               .getNonexistentChildFile ("tmv-integration-" + juce::String ((int) getpid()) + "-"
                                             + juce::String (juce::Time::currentTimeMillis()), "", false);

    for (const auto& folder : { home(), home().getChildFile (".config"), home().getChildFile (".local/share"),
                                home().getChildFile (".cache"), temp(), work() })
        folder.createDirectory();

    for (const auto* name : sandboxedVariables)
    {
        const auto* value = std::getenv (name);
        savedEnvironment.emplace_back (name, value != nullptr ? std::optional<std::string> (value) : std::nullopt);
        unsetenv (name);
    }

    setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
    setenv ("TMPDIR", temp().getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home().getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home().getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CACHE_HOME", home().getChildFile (".cache").getFullPathName().toRawUTF8(), 1);
}

Sandbox::~Sandbox()
{
    for (const auto& [name, value] : savedEnvironment)
    {
        if (value.has_value())
            setenv (name.c_str(), value->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    root.deleteRecursively();
}

juce::String HostResult::value (const juce::String& key) const
{
    const auto found = values.find (key);
    return found != values.end() ? found->second : juce::String();
}

HostResult runTmvhost (const juce::StringArray& args)
{
    HostResult result;
    juce::StringArray command { TMV_TMVHOST_PATH };
    command.addArray (args);

    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        result.output = "cannot start " + command.joinIntoString (" ");
        return result;
    }

    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (-1);
    result.exitCode = (int) process.getExitCode();

    for (const auto& line : juce::StringArray::fromLines (result.output))
    {
        const auto separator = line.indexOf (": ");

        if (separator > 0)
            result.values[line.substring (0, separator)] = line.substring (separator + 2);
    }

    return result;
}

juce::AudioBuffer<float> readWav (const juce::String& path)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (juce::File (path).createInputStream().release(), true));
    juce::AudioBuffer<float> audio;

    if (reader != nullptr)
    {
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    }

    return audio;
}

juce::MemoryBlock readBytes (const juce::String& path)
{
    juce::MemoryBlock bytes;
    juce::File (path).loadFileAsData (bytes);
    return bytes;
}
} // namespace tmvtest
