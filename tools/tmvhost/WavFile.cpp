/*
 * Moves whole WAV files between disk and an in-memory buffer through JUCE's WAV format classes.
 * Both functions stop at the first failure, return false and leave a message naming the file in
 * error, which success does not touch. When reading, the outputs change once the header is
 * accepted, so a failed sample read leaves them already altered.
 */
#include "WavFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

bool readWavFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error)
{
    juce::WavAudioFormat wav;
    // The reader takes over the released stream; true has the stream deleted if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
    {
        error = "cannot read WAV file " + file.getFullPathName();
        return false;
    }

    // The length is 64-bit but buffer sizes are int, so this must precede the cast below.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() || reader->numChannels == 0)
    {
        error = "unusable WAV file " + file.getFullPathName();
        return false;
    }

    const auto length = (int) reader->lengthInSamples;
    audio.setSize ((int) reader->numChannels, length);
    sampleRate = reader->sampleRate;

    if (! reader->read (&audio, 0, length, 0, true, true))
    {
        error = "cannot read the samples of " + file.getFullPathName();
        return false;
    }

    return true;
}

bool writeFloatWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                        juce::String& error)
{
    // An output stream on an existing file starts at its end, so old content must go first.
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
    {
        error = "cannot create " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    // If no writer is made, the stream still belongs to the unique_ptr and is freed on return.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));

    if (writer == nullptr)
    {
        error = "cannot write WAV file " + file.getFullPathName();
        return false;
    }

    stream.release(); // the writer owns the stream from here on

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
    {
        error = "cannot write the samples of " + file.getFullPathName();
        return false;
    }

    return true;
}
