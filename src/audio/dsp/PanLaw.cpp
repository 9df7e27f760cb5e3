#include "audio/dsp/PanLaw.h"

#include <cmath>

namespace tmv
{
float PanLaw::gain (float x) const noexcept
{
    return x;
}

float PanLaw3dbCompensated::gain (float x) const noexcept
{
    constexpr float compensation = (float) 1.4125375446227544; // 10^0.15: +3 dB at a side, linear gain
    return compensation * std::sqrt (x);
}

const PanLaw& getPanLaw() noexcept
{
    static const PanLaw3dbCompensated law;
    return law;
}
} // namespace tmv
