/*
 * Checks the pairs of impulse responses that the rooms carry as embedded WAV data. Each one is
 * opened in place with the JUCE WAV reader, read into floats and tested for format, energy, peak
 * and fade-out, after which the two of a pair are correlated. The other tests compare the rooms'
 * pointers with the named binary resources and make sure that no two rooms share a first response.
 * The free field has no responses and is left out of these checks.
 */
#include "stage/rooms/TmvRooms.h"

#include "TamviraBinaryData.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

using namespace tmv;

namespace
{
std::unique_ptr<juce::AudioFormatReader> openResponse (const void* data, int size)
{
    juce::WavAudioFormat wav;
    // The stream does not copy the data, so the bytes must outlive the reader. The reader takes
    // over the stream, and the last argument deletes the stream if opening fails, in which case
    // the result is null.
    return std::unique_ptr<juce::AudioFormatReader> (
        wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));
}

// Reads the first channel from start to end and returns a copy, since the buffer ends with this
// function.
std::vector<float> readAll (juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> buffer (1, (int) reader.lengthInSamples);
    reader.read (&buffer, 0, (int) reader.lengthInSamples, 0, true, false);
    return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
}
} // namespace

TEST (RoomImpulseResponse, EveryRoomButFreeFieldCarriesTwoFloatWavFiles)
{
    juce::Array<const TmvRoom*> rooms;
    getAllRooms (rooms);
    int withResponses = 0;
    for (const auto* room : rooms)
    {
        SCOPED_TRACE (room->getName());
        const auto tail = room->getReflectionTail();
        if (room->getId() == fourCharCode ("FrFi"))
        {
            EXPECT_EQ (tail.responseA, nullptr);
            continue;
        }
        ++withResponses;

        std::vector<float> samples[2];
        const void* data[2] = { tail.responseA, tail.responseB };
        const int sizes[2] = { tail.sizeA, tail.sizeB };
        for (int k = 0; k < 2; ++k)
        {
            SCOPED_TRACE (k == 0 ? "IR1" : "IR2");
            // The 512 samples of 4 bytes make 2048 bytes, so a large part of each file is
            // something other than sample data.
            EXPECT_GE (sizes[k], 3776);
            EXPECT_LE (sizes[k], 3784);
            const auto* bytes = static_cast<const char*> (data[k]);
            // A RIFF file starts with its tag and a four-byte size, which puts the form type at
            // offset 8.
            EXPECT_EQ (juce::String (bytes, 4), "RIFF");
            EXPECT_EQ (juce::String (bytes + 8, 4), "WAVE");

            auto reader = openResponse (data[k], sizes[k]);
            ASSERT_NE (reader, nullptr);
            EXPECT_EQ (reader->sampleRate, 48000.0);
            EXPECT_EQ (reader->numChannels, 1u);
            EXPECT_EQ (reader->bitsPerSample, 32u);
            EXPECT_TRUE (reader->usesFloatingPointData);
            EXPECT_EQ (reader->lengthInSamples, 512);
            samples[k] = readAll (*reader);

            double energy = 0.0, peak = 0.0;
            for (float s : samples[k])
            {
                // std::max would skip a NaN, as comparisons with it are false, so the peak alone
                // could not reveal one.
                ASSERT_TRUE (std::isfinite (s));
                energy += (double) s * s;
                peak = std::max (peak, (double) std::abs (s));
            }
            // Unit energy in both responses is also what lets the plain sum of products below
            // serve as a normalised correlation.
            EXPECT_NEAR (energy, 1.0, 1.0e-4);
            EXPECT_EQ (peak, std::abs (samples[k][0])) << "the leading impulse is the largest sample";
            EXPECT_LT (std::abs (samples[k].back()), 1.0e-3f) << "faded out at the end";
        }

        // The second response is a near variant of the first: the wander between them is subtle.
        double correlation = 0.0;
        for (size_t i = 0; i < samples[0].size(); ++i)
            correlation += (double) samples[0][i] * samples[1][i];
        EXPECT_GT (correlation, 0.8);
        // An exact copy would correlate at about 1, so the upper bound makes sure that the two
        // responses really differ.
        EXPECT_LT (correlation, 0.9999);
    }
    EXPECT_EQ (withResponses, 9);
}

TEST (RoomImpulseResponse, EachRoomPassesTheFilesNamedAfterItFirstIR1ThenIR2)
{
    juce::Array<const TmvRoom*> rooms;
    getAllRooms (rooms);
    for (const auto* room : rooms)
    {
        const auto tail = room->getReflectionTail();
        if (tail.responseA == nullptr)
            continue;
        // Resource names are the room name without spaces plus a suffix, so "Concert Hall A" would
        // give ConcertHallA_IR1_wav.
        const auto stem = juce::String (room->getName()).removeCharacters (" ");
        int sizeA = 0, sizeB = 0;
        const auto* a = TamviraBinaryData::getNamedResource ((stem + "_IR1_wav").toRawUTF8(), sizeA);
        const auto* b = TamviraBinaryData::getNamedResource ((stem + "_IR2_wav").toRawUTF8(), sizeB);
        // Comparing addresses and not contents shows that the room passes on the embedded data
        // itself, and that A and B are not swapped.
        EXPECT_EQ (tail.responseA, static_cast<const void*> (a)) << stem;
        EXPECT_EQ (tail.responseB, static_cast<const void*> (b)) << stem;
        EXPECT_EQ (tail.sizeA, sizeA) << stem;
        EXPECT_EQ (tail.sizeB, sizeB) << stem;
    }
}

TEST (RoomImpulseResponse, RoomsDifferFromEachOther)
{
    juce::Array<const TmvRoom*> rooms;
    getAllRooms (rooms);
    juce::StringArray digests;
    for (const auto* room : rooms)
    {
        const auto tail = room->getReflectionTail();
        // Duplicates are not added, so the final count reaches nine only if the first responses
        // all differ. The 2092 bytes stay within the smallest accepted size of 3776.
        if (tail.responseA != nullptr)
            digests.addIfNotAlreadyThere (juce::String::toHexString (tail.responseA, 2092));
    }
    EXPECT_EQ (digests.size(), 9);
}
