#include "audio/room/AirAbsorptionFrequencyResponse.h"

#include <cmath>

namespace tmv
{
namespace
{
// Absorption in dB per m is f^2 x (n / (fN^2 + f^2) + o / (fO^2 + f^2) + c) x -8.686 (nepers to
// dB), with the nitrogen and oxygen relaxation terms and the classical term c for the fixed air.
constexpr double nitrogenRelaxationSquared = 109040.66499456359; // Hz^2, about 330.2 Hz squared
constexpr double nitrogenTerm = 0.0003814699382127439;
constexpr double oxygenRelaxationSquared = 1238479074.058586; // Hz^2, about 35192 Hz squared
constexpr double oxygenTerm = 0.21616391357841921;
constexpr double classicalTerm = 1.84e-11;
constexpr double distanceWeight = 1.2;
} // namespace

float AirAbsorptionFrequencyResponse::getGain (float frequency) const noexcept
{
    // f^2 is rounded to float before it is widened, so every build designs the same kernel bits.
    const auto q = (double) (frequency * frequency);
    const double dB = (nitrogenTerm / (nitrogenRelaxationSquared + q) + oxygenTerm / (oxygenRelaxationSquared + q)
                       + classicalTerm)
                      * (-8.686) * q * distance * distanceWeight;

    return dB > -100.0 ? (float) std::pow (10.0, dB * 0.05) : 0.0f;
}
} // namespace tmv
