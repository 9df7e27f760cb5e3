#include "audio/path/InputOffsetDetector.h"

#include "audio/path/InputOffsetAnalysis.h"
#include "state/ParameterSet.h"

namespace tmv
{
InputOffsetDetector::AnalyzingThread::AnalyzingThread (InputOffsetDetector& owner)
    : juce::Thread (InputOffsetDetector::threadName), detector (owner)
{
}

void InputOffsetDetector::AnalyzingThread::run()
{
    detector.analyse();
}

InputOffsetDetector::InputOffsetDetector (ParameterSet& instanceParameters)
    : parameters (instanceParameters)
{
    parameters.getMeteringRegistry().addSignalListener (this);
}

InputOffsetDetector::~InputOffsetDetector()
{
    stopTimer();
    parameters.getMeteringRegistry().removeSignalListener (this);

    {
        const juce::ScopedLock sl (lock);

        if (getPhase() == analysing)
            dropResult.store (true);
        else
            setPhaseLocked (idle);
    }

    // Only a running analysis is waited for, and it ends on its own; a capture never holds this.
    thread.signalThreadShouldExit();
    thread.waitForThreadToExit (-1);
}

std::int32_t InputOffsetDetector::getId() const
{
    return fourCharCode ("IODe");
}

void InputOffsetDetector::setPhaseLocked (Phase p) noexcept
{
    const auto w = word.load (std::memory_order_acquire);
    word.store (makeWord (generationOf (w), p), std::memory_order_release);
}

void InputOffsetDetector::start()
{
    const juce::ScopedLock sl (lock);
    const auto w = word.load (std::memory_order_acquire);
    const auto phase = phaseOf (w);

    // A complete capture is about to be analysed (or is): its result comes within one analysis.
    if (phase == captured || phase == analysing)
        return;

    // Idle, the audio thread leaves the capture alone: it may be allocated here (2 x 2 s).
    if (phase == idle && (captureBuffer.getNumChannels() != 2 || captureBuffer.getNumSamples() != captureLength))
        captureBuffer.setSize (2, captureLength, false, true, false);

    // A new generation makes the audio thread capture from the start again. The count reads 0
    // (waiting) at once, also while no block runs; a block of the old generation that is running
    // right now may store its count once more, and the next block resets it.
    dropResult.store (false);
    position.store (0, std::memory_order_relaxed);
    word.store (makeWord (generationOf (w) + 1, capturing), std::memory_order_release);
    startTimer (pollIntervalMs);
}

void InputOffsetDetector::stop()
{
    const juce::ScopedLock sl (lock);

    switch (getPhase())
    {
        case capturing:
        case captured:
            setPhaseLocked (idle);
            stopTimer();
            break;
        case analysing:
            dropResult.store (true);
            break;
        case idle:
            break;
    }
}

void InputOffsetDetector::prepare (const PlaybackConfiguration& newConfiguration)
{
    {
        const juce::ScopedLock sl (lock);
        const auto phase = getPhase();

        // The capture is about to change length: what was captured no longer fits it.
        if (phase == capturing || phase == captured)
            setPhaseLocked (idle);
    }

    // The analysis reads the capture; it ends on its own. Not under the lock, which it takes last.
    thread.waitForThreadToExit (-1);

    configuration.copyFrom (newConfiguration);
    captureLength = juce::jmax (0, juce::roundToInt (2.0 * (double) configuration.getSampleRate()));

    // Most instances never detect: the capture's memory waits for a start.
    if (captureBuffer.getNumSamples() != captureLength)
        captureBuffer.setSize (0, 0);

    // Processing is suspended: the audio thread's own fields may be written here.
    position.store (0, std::memory_order_relaxed);
    positionGeneration = generationOf (word.load (std::memory_order_acquire));
}

void InputOffsetDetector::capture (const juce::AudioBuffer<float>& input, int n) noexcept
{
    const auto w = word.load (std::memory_order_acquire);

    if (phaseOf (w) != capturing || n < 1 || input.getNumChannels() < 2)
        return;

    const int length = captureBuffer.getNumSamples();

    if (length < 1)
        return;

    auto pos = position.load (std::memory_order_relaxed);

    if (generationOf (w) != positionGeneration)
    {
        positionGeneration = generationOf (w);
        pos = 0;
    }

    const int k = juce::jmin (n, length - pos);

    if (k > 0)
    {
        auto* left = captureBuffer.getWritePointer (0, pos);
        juce::FloatVectorOperations::copy (left, input.getReadPointer (0), k);
        juce::FloatVectorOperations::copy (captureBuffer.getWritePointer (1, pos), input.getReadPointer (1), k);

        if (pos > 0)
        {
            pos += k;
        }
        else
        {
            // The signal starts with the first block in which either channel reaches the
            // threshold (signed: a negative excursion alone never starts it), so a source heard
            // on one side only starts it too; that whole block is kept.
            const auto* right = captureBuffer.getReadPointer (1, pos);

            for (int i = 0; i < k; ++i)
            {
                if (left[i] >= startThreshold || right[i] >= startThreshold)
                {
                    pos = k;
                    break;
                }
            }
        }
    }

    position.store (pos, std::memory_order_relaxed);

    // Fails when the user stopped or restarted meanwhile; the next block then sees the new word.
    if (pos >= length)
    {
        auto expected = w;
        word.compare_exchange_strong (expected, makeWord (generationOf (w), captured), std::memory_order_acq_rel);
    }
}

void InputOffsetDetector::timerCallback()
{
    const juce::ScopedLock sl (lock);

    switch (getPhase())
    {
        case capturing:
            return;
        case captured:
        {
            // A previous analysis has already gone idle and at most is still returning.
            thread.waitForThreadToExit (-1);
            setPhaseLocked (analysing);

            // High priority: a short analysis whose result the user is waiting for.
            if (! thread.startThread (juce::Thread::Priority::high))
                setPhaseLocked (idle);

            break;
        }
        case idle:
        case analysing:
            break;
    }

    stopTimer();
}

void InputOffsetDetector::analyse()
{
    const auto result = analyseInputOffset (captureBuffer.getReadPointer (0), captureBuffer.getWritePointer (1),
                                            captureBuffer.getNumSamples(), configuration.getSampleRate());

    if (! dropResult.load() && ! thread.threadShouldExit())
        result.writeToParameters (parameters);

    const juce::ScopedLock sl (lock);
    dropResult.store (false);
    setPhaseLocked (idle);
}

bool InputOffsetDetector::waitForAnalysis (int timeoutMs)
{
    return thread.waitForThreadToExit (timeoutMs);
}
} // namespace tmv
