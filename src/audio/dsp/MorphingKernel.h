#pragma once

#include "audio/dsp/ConvolutionFft.h"
#include "audio/dsp/FloatBuffer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace tmv
{
/** The packed spectrum of an FIR kernel that glides to a newly set kernel in linear steps, one
    per hop, then snaps to the exact new spectrum.

    Threads: setLength, setKernel and releaseRetired on the message thread; advance and
    getSpectrum on the audio thread; jumpToTarget wherever processing is suspended. The spectra
    and the morph counter are shared under one juce::SpinLock: the audio thread makes one try per
    hop and skips the step when it fails, the message thread waits. A spectrum the audio thread
    replaces is parked, never freed there; the message thread frees it at its next call. */
class MorphingKernel
{
public:
    MorphingKernel() = default;
    ~MorphingKernel() = default;

    /** Kernel length L in samples: a plan of 2L points, current and step spectra of 2L zeros (so
        the kernel is silent until one is set), no morph running. Message thread. */
    void setLength (std::int32_t kernelLength) noexcept;
    /** Hops a morph takes (50 in the signal path). */
    void setMorphSteps (std::int32_t hops) noexcept { morphSteps = hops; }

    /** Starts a morph from the spectrum reached so far to the first L samples of the kernel.
        Message thread; may wait for the lock. */
    void setKernel (const float* kernelSamples) noexcept;

    /** One hop of the running morph; on the last hop the exact new spectrum is taken. Audio
        thread; one try of the lock, never waits. */
    void advance() noexcept;

    /** Finishes a running morph at once (the current spectrum becomes the pending one). Waits for
        the lock; called while the audio thread is not processing. */
    void jumpToTarget() noexcept;

    /** Frees a spectrum the audio thread has parked. Message thread. */
    void releaseRetired() noexcept;

    /** The packed spectrum in use (2L floats). Audio thread. */
    const float* getSpectrum() const noexcept { return current.data(); }
    std::int32_t getKernelLength() const noexcept { return fft.getTransformLength() / 2; }
    std::int32_t getRemainingHops() const noexcept { return remaining.load (std::memory_order_acquire); }
    bool hasRetiredSpectrum() const noexcept;

private:
    juce::SpinLock lock;
    ConvolutionFft fft;
    FloatBuffer current, step, pending, scratch, retired;
    std::int32_t morphSteps = 50;
    std::atomic<std::int32_t> remaining { -1 };
    static_assert (std::atomic<std::int32_t>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (MorphingKernel)
};
} // namespace tmv
