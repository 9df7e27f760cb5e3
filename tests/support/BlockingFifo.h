#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tmvtest
{
/** A FIFO at the path for the life of the object, for tests of a read that must not block on
    one: a reader that blocks on it (in its open or its read) for longer than releaseAfterMs is let
    go by a writer that opens and closes it, so such a test fails instead of hanging, and
    wasReleased() tells that a reader blocked. The path is unlinked at the end only while it is
    still the FIFO (code under test may have replaced it with a file). */
class BlockingFifo
{
public:
    explicit BlockingFifo (const juce::File& fifoFile, int releaseAfterMs = 3000);
    ~BlockingFifo();

    /** Whether the FIFO was made. */
    bool isMade() const noexcept { return made; }
    /** Whether a reader blocked on the FIFO and was let go. */
    bool wasReleased() const noexcept { return released; }
    const juce::File& getFile() const noexcept { return file; }

private:
    void releaseBlockedReaders (int afterMs);

    const juce::File file;
    const std::string path;
    bool made = false;
    std::atomic<bool> released { false };
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread watchdog;

    JUCE_DECLARE_NON_COPYABLE (BlockingFifo)
};
} // namespace tmvtest
