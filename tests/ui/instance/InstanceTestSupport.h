/*
 * Gives the instance panel tests short ways from an editor fixture to an instance, its parameter
 * set and its signal path, and tools to observe what a panel writes. WriteLog keeps the order of
 * parameter notifications, while HostDirtyCounter counts what reaches the host. Both register
 * themselves when built and deregister when destroyed, so they must not outlive the set or the
 * processor they watch.
 */
#pragma once

#include "support/TestSupport.h"
#include "support/UiRender.h"
#include "ui/global/GlobalSetFixture.h"

#include "audio/path/InputOffsetDetector.h"
#include "audio/path/LevelBroadcaster.h"
#include "audio/path/TmvAudioSignalPath.h"
#include "core/PluginInstance.h"
#include "core/TmvAudioProcessor.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace instancetest
{
inline tmv::PluginInstance& instanceOf (tmvtest::EditorFixture& fixture, int index)
{
    return fixture.processor (index).getPluginInstance();
}

inline tmv::ParameterSet& setOf (tmvtest::EditorFixture& fixture, int index)
{
    return instanceOf (fixture, index).getParameterSet();
}

inline tmv::TmvAudioSignalPath& pathOf (tmvtest::EditorFixture& fixture, int index)
{
    // The cast is not checked, so the processor must already hold a TmvAudioSignalPath when this
    // is called.
    return *dynamic_cast<tmv::TmvAudioSignalPath*> (fixture.processor (index).getSignalPath().getSignalPath());
}

/** Records, in order, which of the given ids were notified. */
class WriteLog
{
public:
    WriteLog (tmv::ParameterSet& set, std::initializer_list<std::int32_t> ids)
    {
        // One listener per id, because parametersChanged() does not say which parameter changed.
        // An entry that stands for a single id can log it.
        for (auto id : ids)
            entries.push_back (std::make_unique<Entry> (set, id, written));
    }

    // Declared before the entries, which hold references to it, so it is destroyed after they have
    // left the listener lists.
    std::vector<std::int32_t> written;

private:
    struct Entry : tmv::ParameterListener
    {
        Entry (tmv::ParameterSet& set, std::int32_t idToLog, std::vector<std::int32_t>& logTo) : id (idToLog), log (logTo)
        {
            // The id is added before the listener registers, so it is already known when
            // addListener() runs.
            addParameterId (id);
            set.getListeners().addListener (this);
        }
        ~Entry() override { leaveAllLists(); }
        void parametersChanged() override { log.push_back (id); }
        std::int32_t id;
        std::vector<std::int32_t>& log;
    };

    std::vector<std::unique_ptr<Entry>> entries;
};

/** Counts the times the host is told that the project changed. */
struct HostDirtyCounter : juce::AudioProcessorListener
{
    explicit HostDirtyCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostDirtyCounter() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Other changes a processor can report, such as latency or program changes, are not
        // counted.
        if (details.nonParameterStateChanged)
            ++calls;
    }
    juce::AudioProcessor& processor;
    int calls = 0;
};

/** A stereo block of n samples with the given peak on both channels (a constant). */
inline juce::AudioBuffer<float> constantBlock (float value, int n = 256)
{
    juce::AudioBuffer<float> block (2, n);
    // The buffer's memory is not cleared on creation, so both channels are filled over the full
    // length. For a negative value the peak is its magnitude.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), value, n);
    return block;
}
} // namespace instancetest
