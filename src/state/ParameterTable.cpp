/*
 * Builds the process-wide table of parameter descriptors and gives three ways into it: by index,
 * by four-character code and by named reference. defineParameters must run first, since it fills
 * the static array in place; lookups then hand out references into that same array, without
 * copying. A failed lookup yields one shared empty descriptor, so callers get a valid reference
 * either way. The position of a record is its index, and the named references at the end depend on
 * it.
 */
#include "state/ParameterTable.h"

namespace tmv
{
namespace
{
// Filled by defineParameters under the factory lock; read-only afterwards.
ParameterDescriptor records[numParameterDescriptors];
const ParameterDescriptor emptyDescriptor;

// The code parameter binds only to arrays of five chars, four characters plus the terminator, so a
// literal of another length does not compile. A minimum or maximum left out stays a void var,
// meaning the record carries no range.
ParameterDescriptor make (const char (&code)[5], const char* name, juce::var defaultValue,
                          juce::var minimum = {}, juce::var maximum = {}, const char* unit = "")
{
    ParameterDescriptor d;
    d.id = fourCharCode (code);
    d.defaultValue = std::move (defaultValue);
    d.minimum = std::move (minimum);
    d.maximum = std::move (maximum);
    d.name = name;
    d.unit = unit;
    d.hostVisible = false;
    return d;
}
} // namespace

void defineParameters()
{
    // The name of record 0 doubles as the "already filled" mark. It is set before the other
    // records are, so the caller's lock is what keeps a second thread from returning early to a
    // half-filled table.
    if (records[0].name.isNotEmpty())
        return;

    const juce::var blob; // binary parameters start void and hold a MemoryBlock once written
    int i = 0;
    records[i++] = make ("PiNa", "PluginInstanceName", juce::String ("Unnamed"));
    records[i++] = make ("PiCo", "PluginInstanceColor", juce::String ("ffffffff"));
    records[i++] = make ("PiBy", "Bypass", false);
    records[i++] = make ("PiSo", "Solo", false);
    records[i++] = make ("PiMu", "Mute", false);
    // The literal fixes the type of the var: 0.0 makes a double, 0 an int, false a bool.
    records[i++] = make ("PiOG", "Output Gain", 0.0, -100.0, 12.0);
    records[i++] = make ("PreN", "Preset", juce::String());
    records[i++] = make ("PoSi", "PositionIndex", -1);
    records[i++] = make ("GoLR", "GainOffset LR", 0.0, -20.0, 20.0, "db");
    records[i++] = make ("DoLR", "DelayOffset LR", 0.0, -15.0, 15.0, "ms");
    records[i++] = make ("IOBy", "Input Offset Bypass", false);
    records[i++] = make ("IOPr", "Input Offset Prelisten", false);
    records[i++] = make ("RoSS", "RoomSimulator Setup", blob);
    records[i++] = make ("RSRo", "RoomSimulator Routing", blob);
    records[i++] = make ("DSLe", "DirectSignal Level", 0.0, -100.0, 12.0);
    records[i++] = make ("AirA", "AirAbsorption", blob);
    records[i++] = make ("ERLe", "Early Reflections Level", 0.0);
    records[i++] = make ("ReTr", "Remove Transients", false);
    records[i++] = make ("SSSe", "Sound Source Setup", blob);
    records[i++] = make ("MiSe", "Microphone Setup", blob);
    records[i++] = make ("MMPa", "Microphone Mixer Parameters", blob);
    records[i++] = make ("RoID", "Room ID", 0);
    records[i++] = make ("Seat", "Seating Plan", 0);
    records[i++] = make ("GOLv", "Global Output Gain", 0.0);
    records[i++] = make ("DrWe", "Global Dry Wet", 0.0);
    records[i++] = make ("UiSz", "UI Size", juce::String ("-1 -1 1350 800"));
    records[i++] = make ("UiZo", "UI Zoom Pixel Per M", 20);
    records[i++] = make ("UiVP", "UI View Position", juce::var());
    // A new record needs numParameterDescriptors raised with it, as the array has exactly that
    // many slots.
    jassert (i == numParameterDescriptors);
}

const ParameterDescriptor& parameterDescriptorAt (int index) noexcept
{
    // Index 0 passes the test; -1 and 28 both give the empty descriptor.
    return juce::isPositiveAndBelow (index, numParameterDescriptors) ? records[index] : emptyDescriptor;
}

const ParameterDescriptor& findParameterDescriptor (std::int32_t id) noexcept
{
    // Records not yet filled have id 0 too, so 0 is not searched for. The first match wins, which
    // requires unique codes.
    if (id != 0)
        for (auto& d : records)
            if (d.id == id)
                return d;

    return emptyDescriptor;
}

namespace Parameters
{
// These bind to array slots, not contents, so they show the values once defineParameters has run.
// Moving a record there means renumbering here: "UiZo" is filled as the 27th, hence records[26].
const ParameterDescriptor& pluginInstanceName = records[0];
const ParameterDescriptor& pluginInstanceColor = records[1];
const ParameterDescriptor& bypass = records[2];
const ParameterDescriptor& solo = records[3];
const ParameterDescriptor& mute = records[4];
const ParameterDescriptor& outputGain = records[5];
const ParameterDescriptor& preset = records[6];
const ParameterDescriptor& positionIndex = records[7];
const ParameterDescriptor& gainOffsetLR = records[8];
const ParameterDescriptor& delayOffsetLR = records[9];
const ParameterDescriptor& inputOffsetBypass = records[10];
const ParameterDescriptor& inputOffsetPrelisten = records[11];
const ParameterDescriptor& roomSimulatorSetup = records[12];
const ParameterDescriptor& roomSimulatorRouting = records[13];
const ParameterDescriptor& directSignalLevel = records[14];
const ParameterDescriptor& airAbsorption = records[15];
const ParameterDescriptor& earlyReflectionsLevel = records[16];
const ParameterDescriptor& removeTransients = records[17];
const ParameterDescriptor& soundSourceSetup = records[18];
const ParameterDescriptor& microphoneSetup = records[19];
const ParameterDescriptor& microphoneMixerParameters = records[20];
const ParameterDescriptor& roomId = records[21];
const ParameterDescriptor& seatingPlan = records[22];
const ParameterDescriptor& globalOutputGain = records[23];
const ParameterDescriptor& globalDryWet = records[24];
const ParameterDescriptor& uiSize = records[25];
const ParameterDescriptor& uiZoomPixelPerM = records[26];
const ParameterDescriptor& uiViewPosition = records[27];
} // namespace Parameters
} // namespace tmv
