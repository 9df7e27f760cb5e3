#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Reads a whole WAV file into the buffer; the file's sample rate in Hz goes to sampleRate. */
bool readWavFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error);

/** Writes the buffer as a 32-bit float WAV file at the given sample rate in Hz, replacing the file. */
bool writeFloatWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                        juce::String& error);
