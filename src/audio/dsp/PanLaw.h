#pragma once

namespace tmv
{
/** Gain of one side of a pan position; stateless, any thread. */
class PanLaw
{
public:
    virtual ~PanLaw() = default;

    /** Linear gain for the side's share x in 0..1; the base is linear (returns x). */
    virtual float gain (float x) const noexcept;
};

/** Constant power, 0 dB in the middle and +3 dB at either side: 10^0.15 x sqrt (x). */
class PanLaw3dbCompensated final : public PanLaw
{
public:
    float gain (float x) const noexcept override;
};

/** The process-wide pan law of every mixer channel; constant for the module's life. */
const PanLaw& getPanLaw() noexcept;
} // namespace tmv
