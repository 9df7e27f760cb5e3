#pragma once

#include "stage/geometry/Geometry.h"

#include <cstdint>

namespace tmv
{
/** One capsule of a microphone set-up, relative to the array's centre before its rotation
    (x right, y forward towards the stage, z up; m). Plain value, copied as a whole. */
class MicrophoneCapsule
{
public:
    /** Output channels of a capsule. */
    enum Channel : std::int32_t
    {
        noChannel = 0,
        leftChannel = 1,
        rightChannel = 2,
        centreChannel = 3
    };

    MicrophoneCapsule() noexcept = default;

    Vector3 getPosition() const noexcept { return position; }
    void setPosition (Vector3 newPosition) noexcept { position = newPosition; }

    /** Unit vector of the main axis. */
    Vector3 getDirection() const noexcept { return direction; }
    /** Stores the vector normalised; a zero or non-finite vector is ignored (it would store NaN). */
    void setDirection (Vector3 newDirection) noexcept;
    /** Stores the vector as it is; the blob reader keeps stored directions bit for bit. */
    void setDirectionUnchecked (Vector3 newDirection) noexcept { direction = newDirection; }

    /** p of the pickup factor p cos + 1 - p: 0 omni, 0.25 subcardioid, 0.5 cardioid, 1 figure-eight. */
    float getPolarPattern() const noexcept { return polarPattern; }
    void setPolarPattern (float p) noexcept { polarPattern = p; }

    std::int32_t getChannel() const noexcept { return channel; }
    void setChannel (std::int32_t newChannel) noexcept { channel = newChannel; }

private:
    Vector3 position;
    Vector3 direction { 0.0f, 1.0f, 0.0f };
    float polarPattern = 0.0f;
    std::int32_t channel = noChannel;
};
} // namespace tmv
