#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tmv
{
class MicrophoneArray;
class MicrophoneMixerSettings;

/** One of the sixteen stereo microphone set-ups: a stateless constant singleton, any thread. */
class MicrophoneSetup
{
public:
    constexpr MicrophoneSetup() noexcept = default;
    virtual ~MicrophoneSetup() = default;
    MicrophoneSetup (const MicrophoneSetup&) = delete;
    MicrophoneSetup& operator= (const MicrophoneSetup&) = delete;

    /** Resizes the mixer to the capsule count and sets every level to 0 dB (the Decca Tree's
        centre channel 1 to -6 dB); pans, solo and mute of existing channels stay. */
    virtual void getDefaultMixerSettings (MicrophoneMixerSettings& settings) const;
    /** The type id stored in 'MiSe'. */
    virtual std::int32_t getId() const noexcept = 0;
    virtual juce::String getName() const = 0;
    virtual const char* getDescription() const noexcept { return ""; }
    /** Sets the array's type and overwrites its capsules; its position and orientation stay. */
    virtual void getCapsules (MicrophoneArray& array) const = 0;

protected:
    /** The levels of the default mixer, one per capsule, in dB: 0 dB for both capsules of a pair. */
    virtual juce::Array<float> defaultLevels() const;
};

/** A set-up whose capsules are fixed positions, angles t (degrees from the forward axis, positive
    to the right), polar patterns and channels. */
class FixedCapsuleSetup : public MicrophoneSetup
{
public:
    struct CapsuleData
    {
        float x, y, z;
        float angleDegrees;
        float polarPattern;
        std::int32_t channel;
        float defaultLevelDb;
    };

    constexpr FixedCapsuleSetup (std::int32_t id, const char* name, const char* description,
                                 const CapsuleData* capsules, int capsuleCount) noexcept
        : typeId (id), displayName (name), descriptionText (description), capsuleData (capsules), numCapsules (capsuleCount)
    {
    }

    std::int32_t getId() const noexcept override { return typeId; }
    juce::String getName() const override { return displayName; }
    const char* getDescription() const noexcept override { return descriptionText; }
    void getCapsules (MicrophoneArray& array) const override;

protected:
    juce::Array<float> defaultLevels() const override;

private:
    std::int32_t typeId;
    const char* displayName;
    const char* descriptionText;
    const CapsuleData* capsuleData;
    int numCapsules;
};

/** The AB set-ups: a spaced omnidirectional pair of the given width in m. */
class SpacedPairSetup : public MicrophoneSetup
{
public:
    constexpr SpacedPairSetup (std::int32_t id, const char* name, const char* description, float widthMetres) noexcept
        : typeId (id), displayName (name), descriptionText (description), width (widthMetres)
    {
    }

    std::int32_t getId() const noexcept override { return typeId; }
    juce::String getName() const override { return displayName; }
    const char* getDescription() const noexcept override { return descriptionText; }
    void getCapsules (MicrophoneArray& array) const override;

private:
    std::int32_t typeId;
    const char* displayName;
    const char* descriptionText;
    float width;
};

#define TAMVIRA_DECLARE_MICROPHONE_SETUP(ClassName, Base) \
    class ClassName final : public Base                   \
    {                                                     \
    public:                                               \
        constexpr ClassName() noexcept;                   \
    };

TAMVIRA_DECLARE_MICROPHONE_SETUP (DeccaTree, FixedCapsuleSetup)
TAMVIRA_DECLARE_MICROPHONE_SETUP (EBS, FixedCapsuleSetup)
TAMVIRA_DECLARE_MICROPHONE_SETUP (NOS, FixedCapsuleSetup)
TAMVIRA_DECLARE_MICROPHONE_SETUP (DIN, FixedCapsuleSetup)
TAMVIRA_DECLARE_MICROPHONE_SETUP (RAI, FixedCapsuleSetup)
TAMVIRA_DECLARE_MICROPHONE_SETUP (ORTF, FixedCapsuleSetup)
TAMVIRA_DECLARE_MICROPHONE_SETUP (XY60, FixedCapsuleSetup)
TAMVIRA_DECLARE_MICROPHONE_SETUP (XY90, FixedCapsuleSetup)
TAMVIRA_DECLARE_MICROPHONE_SETUP (XY120, FixedCapsuleSetup)
TAMVIRA_DECLARE_MICROPHONE_SETUP (Blumlein, FixedCapsuleSetup)
TAMVIRA_DECLARE_MICROPHONE_SETUP (GHS, FixedCapsuleSetup)
TAMVIRA_DECLARE_MICROPHONE_SETUP (AB_30, SpacedPairSetup)
TAMVIRA_DECLARE_MICROPHONE_SETUP (AB_60, SpacedPairSetup)
TAMVIRA_DECLARE_MICROPHONE_SETUP (AB_90, SpacedPairSetup)
TAMVIRA_DECLARE_MICROPHONE_SETUP (AB_120, SpacedPairSetup)
TAMVIRA_DECLARE_MICROPHONE_SETUP (AB_200, SpacedPairSetup)

#undef TAMVIRA_DECLARE_MICROPHONE_SETUP

/** The set-up of a type id (1 to 16); any other value gives EBS. */
const MicrophoneSetup& getMicrophoneSetup (std::int32_t typeId) noexcept;
} // namespace tmv
