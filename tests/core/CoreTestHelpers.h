#pragma once

#include "state/ParameterListener.h"
#include "state/ParameterSet.h"
#include "core/TmvAudioProcessor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tmvtest
{
/** Counts how often it is told of a change. */
class CountingListener : public tmv::ParameterListener
{
public:
    CountingListener() = default;
    explicit CountingListener (std::initializer_list<std::int32_t> ids)
    {
        for (auto id : ids)
            addParameterId (id);
    }

    ~CountingListener() override { leaveAllLists(); }

    void parametersChanged() override { ++calls; }

    std::atomic<int> calls { 0 };
};

/** A processor that only stands behind a PluginInstance record (no signal path, no ensemble). */
class BareProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "Bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** A processor made by the plug-in factory, as the host gets it. */
inline std::unique_ptr<tmv::TmvAudioProcessor> makeProcessor()
{
    return tmv::createTmvAudioProcessor();
}

/** A FIFO at the path for the life of the object. A reader that blocks on it for longer than the
    given time is let go by a writer that opens and closes it, so a test of a read that must not
    block fails instead of hanging; wasReleased() tells that it blocked. */
class BlockingFifo
{
public:
    explicit BlockingFifo (const juce::File& fifoFile, int releaseAfterMs = 3000)
        : file (fifoFile), path (fifoFile.getFullPathName().toStdString())
    {
        made = ::mkfifo (path.c_str(), 0600) == 0;
        watchdog = std::thread ([this, releaseAfterMs]
        {
            std::unique_lock<std::mutex> lock (mutex);

            if (wake.wait_for (lock, std::chrono::milliseconds (releaseAfterMs), [this] { return stopping; }))
                return;

            // Opening for writing succeeds only while a reader waits in its open or read.
            while (! stopping)
            {
                const int writer = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);

                if (writer >= 0)
                {
                    ::close (writer);
                    released = true;
                }

                wake.wait_for (lock, std::chrono::milliseconds (10), [this] { return stopping; });
            }
        });
    }

    ~BlockingFifo()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wake.notify_all();
        watchdog.join();
        ::unlink (path.c_str());
    }

    bool isMade() const noexcept { return made; }
    bool wasReleased() const noexcept { return released; }
    const juce::File& getFile() const noexcept { return file; }

private:
    const juce::File file;
    const std::string path;
    bool made = false;
    std::atomic<bool> released { false };
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread watchdog;
};

inline std::vector<juce::uint8> toBytes (const juce::MemoryBlock& block)
{
    auto* p = static_cast<const juce::uint8*> (block.getData());
    return std::vector<juce::uint8> (p, p + block.getSize());
}

inline std::vector<juce::uint8> toBytes (const juce::MemoryOutputStream& stream)
{
    auto* p = static_cast<const juce::uint8*> (stream.getData());
    return std::vector<juce::uint8> (p, p + stream.getDataSize());
}
} // namespace tmvtest
