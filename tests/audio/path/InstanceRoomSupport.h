#pragma once

#include "audio/path/TmvAudioSignalPath.h"
#include "audio/room/RoomSimulator.h"
#include "core/TmvAudioProcessor.h"
#include "support/TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tmvtest
{
/** The instance's own signal path. */
inline tmv::TmvAudioSignalPath& instancePath (tmv::TmvAudioProcessor& p)
{
    return *dynamic_cast<tmv::TmvAudioSignalPath*> (p.getSignalPath().getSignalPath());
}

/** Runs a prepared instance the way a host with a message loop does (silent blocks of the given
    length between message-loop slices) until its room simulator has applied its newest frame and
    faded in fully; false when that does not happen within the time-out. */
inline bool settleRoomSimulator (tmv::TmvAudioProcessor& p, int blockSize, int timeoutMs = 10000)
{
    auto* room = instancePath (p).getRoomSimulator();

    if (room == nullptr)
        return false;

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, blockSize);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        pumpMessages (10);

        // Enough blocks for a whole 0.2 s fade at any rate up to 192 kHz.
        for (int samples = 0; samples < 40000; samples += blockSize)
        {
            block.clear();
            p.processBlock (block, midi);
        }

        const bool applied = room->getFrameManager().getCurrentFrame() != nullptr
                             && room->getFrameManager().getPendingFrame() == nullptr;

        if (applied && room->getSilence().getState() == tmv::SilenceCrossFadeBypasser::passing)
            return true;
    }

    return false;
}
} // namespace tmvtest
