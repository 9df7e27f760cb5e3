/*
 * Checks the parameter descriptors against a second, hand-written copy of their table.
 * expectedTable() holds that copy in index order, codeOf() packs its four-letter codes into ids
 * without the help of fourCharCode(), and sameKindAndValue() compares defaults and limits by type
 * as well as by value. The table test calls defineParameters() before it reads a descriptor. A row
 * that is added, moved or retyped in the real table has to be changed here too.
 */
#include "state/ParameterTable.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
struct DescriptorRow
{
    const char* code;
    const char* name;
    juce::var defaultValue;
    juce::var minimum;
    juce::var maximum;
    const char* unit;
};

std::vector<DescriptorRow> expectedTable()
{
    // A void var stands for "no default" or "no limit". It is not the same as 0, false or an empty
    // string, and the comparison below keeps them apart.
    const juce::var none;
    // Row i is compared with parameterDescriptorAt (i), so the order counts. The literal types
    // count too: 0 expects an int, 0.0 a double and false a bool.
    return {
        { "PiNa", "PluginInstanceName", "Unnamed", none, none, "" },
        { "PiCo", "PluginInstanceColor", juce::Colour (0xffffffff).toString(), none, none, "" },
        { "PiBy", "Bypass", false, none, none, "" },
        { "PiSo", "Solo", false, none, none, "" },
        { "PiMu", "Mute", false, none, none, "" },
        { "PiOG", "Output Gain", 0.0, -100.0, 12.0, "" },
        { "PreN", "Preset", juce::String(), none, none, "" },
        { "PoSi", "PositionIndex", -1, none, none, "" },
        { "GoLR", "GainOffset LR", 0.0, -20.0, 20.0, "db" },
        { "DoLR", "DelayOffset LR", 0.0, -15.0, 15.0, "ms" },
        { "IOBy", "Input Offset Bypass", false, none, none, "" },
        { "IOPr", "Input Offset Prelisten", false, none, none, "" },
        { "RoSS", "RoomSimulator Setup", none, none, none, "" },
        { "RSRo", "RoomSimulator Routing", none, none, none, "" },
        { "DSLe", "DirectSignal Level", 0.0, -100.0, 12.0, "" },
        { "AirA", "AirAbsorption", none, none, none, "" },
        { "ERLe", "Early Reflections Level", 0.0, none, none, "" },
        { "ReTr", "Remove Transients", false, none, none, "" },
        { "SSSe", "Sound Source Setup", none, none, none, "" },
        { "MiSe", "Microphone Setup", none, none, none, "" },
        { "MMPa", "Microphone Mixer Parameters", none, none, none, "" },
        { "RoID", "Room ID", 0, none, none, "" },
        { "Seat", "Seating Plan", 0, none, none, "" },
        { "GOLv", "Global Output Gain", 0.0, none, none, "" },
        { "DrWe", "Global Dry Wet", 0.0, none, none, "" },
        { "UiSz", "UI Size", juce::Rectangle<int> (-1, -1, 1350, 800).toString(), none, none, "" },
        { "UiZo", "UI Zoom Pixel Per M", 20, none, none, "" },
        { "UiVP", "UI View Position", none, none, none, "" },
    };
}

std::int32_t codeOf (const char* text)
{
    // Each char passes through uint8 first, so that a byte of 0x80 or more is not sign-extended
    // over the higher ones. "PiNa" is 0x50, 0x69, 0x4E, 0x61 and gives 0x50694E61.
    return (std::int32_t) (((juce::uint32) (juce::uint8) text[0] << 24) | ((juce::uint32) (juce::uint8) text[1] << 16)
                           | ((juce::uint32) (juce::uint8) text[2] << 8) | (juce::uint32) (juce::uint8) text[3]);
}

bool sameKindAndValue (const juce::var& a, const juce::var& b)
{
    // Values that are merely equal as numbers do not match: int 0 differs from double 0.0 and from
    // false.
    return a.isVoid() == b.isVoid() && a.isBool() == b.isBool() && a.isInt() == b.isInt()
           && a.isDouble() == b.isDouble() && a.isString() == b.isString() && a.equalsWithSameType (b);
}
} // namespace

TEST (ParameterTable, FourCharCodePutsFirstCharacterInHighByte)
{
    EXPECT_EQ (fourCharCode ("PiNa"), 0x50694E61);
    EXPECT_EQ (fourCharCode ("Seat"), 0x53656174);
}

TEST (ParameterTable, DefinesAll28DescriptorsOnceWithTheirDefaultsAndRanges)
{
    defineParameters();
    const auto table = expectedTable();
    // Has to stop the test on failure, since the loop below indexes the table up to
    // numParameterDescriptors.
    ASSERT_EQ ((int) table.size(), numParameterDescriptors);

    for (int i = 0; i < numParameterDescriptors; ++i)
    {
        SCOPED_TRACE (table[(size_t) i].code);
        const auto& d = parameterDescriptorAt (i);
        const auto& row = table[(size_t) i];
        EXPECT_EQ (d.id, codeOf (row.code));
        EXPECT_EQ (d.name, row.name);
        EXPECT_EQ (d.unit, row.unit);
        EXPECT_TRUE (sameKindAndValue (d.getDefaultValue(), row.defaultValue)) << d.getDefaultValue().toString();
        EXPECT_TRUE (sameKindAndValue (d.getMinimum(), row.minimum));
        EXPECT_TRUE (sameKindAndValue (d.getMaximum(), row.maximum));
        EXPECT_FALSE (d.hostVisible);
        // The lookup has to return the very object at index i. If two rows shared an id, one of
        // them would fail here.
        EXPECT_EQ (&findParameterDescriptor (d.id), &d);
    }

    // A second call changes nothing.
    const auto nameBefore = Parameters::pluginInstanceName.name.getCharPointer().getAddress();
    defineParameters();
    // The address is compared, not the text, because a name assigned again would still read the
    // same.
    EXPECT_EQ (Parameters::pluginInstanceName.name.getCharPointer().getAddress(), nameBefore);
    // An unknown id and the index one past the end both give a descriptor with id 0.
    EXPECT_EQ (findParameterDescriptor (fourCharCode ("Xxxx")).id, 0);
    EXPECT_EQ (parameterDescriptorAt (numParameterDescriptors).id, 0);
}
