#pragma once

namespace tmv
{
/** Gain rider that flattens attacks: divides the signal by the ratio of a fast peak follower
    (instant attack, 100 ms release) to a slow follower (100 ms attack and release) and adds
    8 dB of make-up gain. Audio thread; the envelopes keep running across prepares. */
class TransientRemover
{
public:
    /** Sets the coefficients for the sample rate in Hz; envelopes are kept. */
    void prepare (float sampleRate) noexcept;

    /** n samples from source to destination; the two may be the same array. */
    void process (const float* source, float* destination, int n) noexcept;

    /** Linear make-up gain, 10^0.4 (8 dB). */
    static float getMakeUpGain() noexcept;

    float getPeakEnvelope() const noexcept { return peakEnvelope; }
    float getSlowEnvelope() const noexcept { return slowEnvelope; }
    float getPeakRelease() const noexcept { return peakRelease; }
    float getSlowAttack() const noexcept { return slowAttack; }
    float getSlowRelease() const noexcept { return slowRelease; }

private:
    float peakAttack = 0.0f; // kept at 0 and not read: the peak follower attacks at once
    float peakRelease = 0.0f;
    float peakEnvelope = 0.0f;
    float slowAttack = 0.0f;
    float slowRelease = 0.0f;
    float slowEnvelope = 0.0f;
};
} // namespace tmv
