#pragma once

#include "state/ParameterDescriptor.h"

namespace tmv
{
/** Fills the 28 descriptors on its first call and does nothing afterwards. Called by the plug-in
    factory under its lock before any processor is constructed; the records are constant after. */
void defineParameters();

/** Number of descriptors of the system. */
constexpr int numParameterDescriptors = 28;

/** The descriptors in the order defineParameters fills them (index 0 .. 27); empty before the
    first call. Any thread, no lock once filled. */
const ParameterDescriptor& parameterDescriptorAt (int index) noexcept;

/** The descriptor with the given code, or an empty one (id 0) for an unknown code. */
const ParameterDescriptor& findParameterDescriptor (std::int32_t id) noexcept;

/** The process-wide descriptor records, by name. Instance parameters first, then global ones. */
namespace Parameters
{
extern const ParameterDescriptor& pluginInstanceName;        // 'PiNa', text
extern const ParameterDescriptor& pluginInstanceColor;       // 'PiCo', text (ARGB hex)
extern const ParameterDescriptor& bypass;                    // 'PiBy', bool
extern const ParameterDescriptor& solo;                      // 'PiSo', bool
extern const ParameterDescriptor& mute;                      // 'PiMu', bool
extern const ParameterDescriptor& outputGain;                // 'PiOG', double, dB
extern const ParameterDescriptor& preset;                    // 'PreN', text (preset file path)
extern const ParameterDescriptor& positionIndex;             // 'PoSi', int32
extern const ParameterDescriptor& gainOffsetLR;              // 'GoLR', double, dB
extern const ParameterDescriptor& delayOffsetLR;             // 'DoLR', double, ms
extern const ParameterDescriptor& inputOffsetBypass;         // 'IOBy', bool
extern const ParameterDescriptor& inputOffsetPrelisten;      // 'IOPr', bool
extern const ParameterDescriptor& roomSimulatorSetup;        // 'RoSS', binary blob
extern const ParameterDescriptor& roomSimulatorRouting;      // 'RSRo', binary blob
extern const ParameterDescriptor& directSignalLevel;         // 'DSLe', double, dB
extern const ParameterDescriptor& airAbsorption;             // 'AirA', binary blob
extern const ParameterDescriptor& earlyReflectionsLevel;     // 'ERLe', double, dB
extern const ParameterDescriptor& removeTransients;          // 'ReTr', bool
extern const ParameterDescriptor& soundSourceSetup;          // 'SSSe', binary blob
extern const ParameterDescriptor& microphoneSetup;           // 'MiSe', binary blob (global)
extern const ParameterDescriptor& microphoneMixerParameters; // 'MMPa', binary blob (global)
extern const ParameterDescriptor& roomId;                    // 'RoID', int32 room code (global)
extern const ParameterDescriptor& seatingPlan;               // 'Seat', int32 plan id (global)
extern const ParameterDescriptor& globalOutputGain;          // 'GOLv', double, dB (global)
extern const ParameterDescriptor& globalDryWet;              // 'DrWe', double (global)
extern const ParameterDescriptor& uiSize;                    // 'UiSz', text rectangle (global)
extern const ParameterDescriptor& uiZoomPixelPerM;           // 'UiZo', int32 px/m (global)
extern const ParameterDescriptor& uiViewPosition;            // 'UiVP', editor's own value (global)
} // namespace Parameters
} // namespace tmv
