#include "audio/dsp/MorphingKernel.h"

#include "vector/kernels/dispatch/VectorLibrary.h"

namespace tmv
{
void MorphingKernel::setLength (std::int32_t kernelLength) noexcept
{
    const auto n = 2 * kernelLength;
    fft.setSize (n);
    scratch.setSize (n);

    FloatBuffer freshCurrent (n), freshStep (n), old;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        current.swap (freshCurrent);
        step.swap (freshStep);
        remaining.store (-1, std::memory_order_release);

        // A pending spectrum of another length could never be swapped in.
        if (pending.size() != n)
            old.swap (pending);
    }

    releaseRetired();
}

void MorphingKernel::setKernel (const float* kernelSamples) noexcept
{
    const auto n = fft.getTransformLength();
    if (n == 0 || kernelSamples == nullptr)
        return;

    // The audio thread swaps the current spectrum under the lock, so its size is read there too.
    bool sizedForThePlan;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        sizedForThePlan = current.size() == n;
    }

    if (! sizedForThePlan)
        return;

    scratch.clear();
    vector::vectorCopy (kernelSamples, scratch.data(), n / 2);

    FloatBuffer spectrum (n);
    if (spectrum.data() == nullptr)
        return;

    fft.forward (scratch.data(), spectrum.data());

    // Stops the audio thread's steps while the target and the step are replaced.
    remaining.store (-1, std::memory_order_release);

    FloatBuffer parked;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        pending.swap (spectrum);
        vector::vectorSubtract (current.data(), pending.data(), step.data(), n);
        vector::vectorMultiplyConstant (step.data(), (float) (1.0 / morphSteps), step.data(), n);
        remaining.store (morphSteps, std::memory_order_release);
        parked.swap (retired);
    }
    // The earlier pending spectrum (now in 'spectrum') and any parked one are freed here.
}

void MorphingKernel::advance() noexcept
{
    if (remaining.load (std::memory_order_acquire) == -1)
        return;

    if (! lock.tryEnter())
        return;

    const auto left = remaining.load (std::memory_order_acquire);

    if (left > 0)
    {
        vector::vectorAdd (current.data(), step.data(), current.data(), current.size());
        remaining.store (left - 1, std::memory_order_release);
    }
    else if (left == 0)
    {
        if (pending.data() != nullptr)
        {
            current.swap (pending);
            jassert (retired.data() == nullptr);
            pending.swap (retired);
        }

        remaining.store (-1, std::memory_order_release);
    }

    lock.exit();
}

void MorphingKernel::jumpToTarget() noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (pending.data() == nullptr)
        return;

    current.swap (pending);
    remaining.store (-1, std::memory_order_release);
    // A spectrum is parked only by a swap, which empties pending; a new pending comes only with
    // setKernel, which collects the parked one first. So the slot is free here.
    jassert (retired.data() == nullptr);
    pending.swap (retired);
}

void MorphingKernel::releaseRetired() noexcept
{
    FloatBuffer parked;
    const juce::SpinLock::ScopedLockType sl (lock);
    parked.swap (retired);
}

bool MorphingKernel::hasRetiredSpectrum() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return retired.data() != nullptr;
}
} // namespace tmv
