#pragma once

namespace tmv
{
/** A magnitude response sampled by the FIR designs: linear gain at a frequency in Hz. Any thread
    that owns the object. */
class FrequencyResponse
{
public:
    virtual ~FrequencyResponse() = default;

    /** Linear gain at the frequency (Hz). */
    virtual float getGain (float frequency) const noexcept = 0;
};
} // namespace tmv
