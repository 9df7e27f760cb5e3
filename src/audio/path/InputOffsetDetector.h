#pragma once

#include "audio/dsp/PlaybackConfiguration.h"
#include "state/MeteringRegistry.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>

namespace tmv
{
class ParameterSet;

/** Automatic detection of the input's left/right offsets: once started (code 'IODe'), the audio
    thread captures two seconds of both input channels from the first block in which either
    channel reaches 0.001 (-60 dBFS); the "InputOffsetDetection" thread then measures the level ratio and
    the delay between the channels and writes 'GoLR' (dB, -20..20) and 'DoLR' (ms, -6..6, 0.1 ms
    steps, 0 beyond 6 ms), which the input-offset stage applies.

    A detection moves idle -> capturing (waiting for the signal, then filling) -> captured ->
    analysing -> idle. The phase and a restart generation share one atomic word:
    - audio thread (capture): reads the word, owns the position and the capture while the phase
      is capturing, and ends the capture with one compare-and-swap to captured, which fails
      harmlessly when the user stopped or restarted meanwhile. No lock, no allocation, no message.
    - message thread: start, stop and the 100 ms poll that, once the capture is complete, starts
      the analysing thread. They and the end of the analysis change the word under the lock.
    - prepare (message or initialisation thread, processing suspended) ends a capture and waits
      for a running analysis before it sets the capture's length (freeing a capture of another
      length); the capture's memory (2 x 2 s) is allocated by start while idle, so an instance
      that never detects holds none of it.
    The capture is read only after the audio thread has released it, and written only while no
    analysis runs. Destruction never waits for a capture; a running analysis is asked to drop
    its result and is waited for (it ends on its own within one analysis). */
class InputOffsetDetector : public MeteringSignalListener,
                            private juce::Timer
{
public:
    enum Phase : std::int32_t
    {
        idle = 0,
        capturing = 1,
        captured = 2,
        analysing = 3
    };

    /** Idle, not prepared; joins the instance's metering registry as a signal listener. */
    explicit InputOffsetDetector (ParameterSet& instanceParameters);
    /** Leaves the registry, drops a running analysis's result and waits for its thread. */
    ~InputOffsetDetector() override;

    /** Message thread: idle -> capturing, allocating the capture first when it has not the
        prepared length (the audio thread touches it only while capturing). While capturing (also while waiting for a signal that
        never comes) the capture begins again from the start; while the capture is complete or
        analysed, nothing changes. */
    void start() override;

    /** Message thread: ends a capture or a detection waiting for its analysis; a running
        analysis finishes without writing its result. */
    void stop() override;

    std::int32_t getId() const override;

    /** Copies the configuration; the capture length becomes round(2 x sample rate) samples (a
        capture of another length is freed; start allocates it). Ends a capture in progress and waits for
        a running analysis first. Processing suspended; message or initialisation thread. */
    void prepare (const PlaybackConfiguration& newConfiguration);

    /** Audio thread: while capturing, appends up to n samples of input channels 0 and 1. */
    void capture (const juce::AudioBuffer<float>& input, int n) noexcept;

    /** Message thread: the 100 ms poll; starts the analysing thread at high priority once the
        capture is complete and stops polling when nothing is left to wait for. */
    void timerCallback() override;

    /** Analysing thread (or a test's thread once the capture is complete): measures the
        capture, writes 'GoLR' then 'DoLR' unless dropped, and returns to idle. */
    void analyse();

    Phase getPhase() const noexcept { return phaseOf (word.load (std::memory_order_acquire)); }
    /** From start until the analysis has written its result (or the detection was stopped). */
    bool isRunning() const noexcept override { return getPhase() != idle; }
    bool isCapturing() const noexcept { return getPhase() == capturing; }
    /** Capturing, and no block has yet reached the start threshold (any thread). */
    bool isWaitingForSignal() const noexcept override { return isCapturing() && getPosition() == 0; }
    bool isPolling() const noexcept { return isTimerRunning(); }

    /** Samples of one capture channel, as prepared (allocated once a detection starts). */
    int getCaptureLength() const noexcept { return captureLength; }
    /** Samples captured so far (audio thread's count; for tests and displays). */
    int getPosition() const noexcept { return position.load (std::memory_order_relaxed); }
    /** The capture: empty until the first start after a prepare. */
    const juce::AudioBuffer<float>& getCapture() const noexcept { return captureBuffer; }
    const PlaybackConfiguration& getConfiguration() const noexcept { return configuration; }

    /** Blocks the calling (non-audio, non-analysing) thread until no analysis runs; -1 waits
        without limit. True when none runs. */
    bool waitForAnalysis (int timeoutMs);

    static constexpr const char* threadName = "InputOffsetDetection";
    static constexpr int pollIntervalMs = 100;
    /** Level (linear) of either channel at which the capture begins. */
    static constexpr float startThreshold = 0.001f;

private:
    class AnalyzingThread : public juce::Thread
    {
    public:
        explicit AnalyzingThread (InputOffsetDetector& owner);
        void run() override;

    private:
        InputOffsetDetector& detector;
    };

    static Phase phaseOf (std::uint32_t w) noexcept { return (Phase) (w & 3u); }
    static std::uint32_t generationOf (std::uint32_t w) noexcept { return w >> 2; }
    static std::uint32_t makeWord (std::uint32_t generation, Phase p) noexcept { return (generation << 2) | (std::uint32_t) p; }

    /** Under the lock: a new phase, keeping the generation. */
    void setPhaseLocked (Phase p) noexcept;

    ParameterSet& parameters;
    PlaybackConfiguration configuration;
    juce::CriticalSection lock;

    // Phase in bits 0-1, restart generation above; every start while capturing raises it.
    std::atomic<std::uint32_t> word { makeWord (0, idle) };
    // Set when the running analysis must not write its result.
    std::atomic<bool> dropResult { false };
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

    juce::AudioBuffer<float> captureBuffer;
    // Samples per channel the capture has once allocated; set by prepare.
    int captureLength = 0;
    // Audio thread: samples captured, and the generation they belong to.
    std::atomic<int> position { 0 };
    std::uint32_t positionGeneration = 0;
    static_assert (std::atomic<int>::is_always_lock_free);

    AnalyzingThread thread { *this };

    JUCE_DECLARE_NON_COPYABLE (InputOffsetDetector)
};
} // namespace tmv
