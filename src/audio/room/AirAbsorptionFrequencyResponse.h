#pragma once

#include "audio/dsp/FrequencyResponse.h"

namespace tmv
{
/** Atmospheric absorption of pure tones over a distance, for air at 20 degrees C and about 50 %
    relative humidity at sea-level pressure (relaxation frequencies of about 330.2 Hz for nitrogen
    and 35192 Hz for oxygen), weighted by 1.2. A negative distance gives the inverse (a treble
    boost). Plain value; message thread. */
class AirAbsorptionFrequencyResponse : public FrequencyResponse
{
public:
    AirAbsorptionFrequencyResponse() noexcept = default;

    /** Distance in m (0 at construction: every gain 1). */
    void setDistance (double metres) noexcept { distance = metres; }
    double getDistance() const noexcept { return distance; }

    /** Linear gain at the frequency (Hz): exactly 1 at 0 Hz, exactly 0 at -100 dB or below. */
    float getGain (float frequency) const noexcept override;

private:
    double distance = 0.0;
};
} // namespace tmv
