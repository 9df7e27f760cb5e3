#include "HostRun.h"

#include <gtest/gtest.h>

#include <set>

// A host that loads one module globally and then another (the VST3 and the LV2, or two builds)
// binds the second module's references to whatever the first exports: each module must export
// its format's entry points and nothing of the engine.

namespace
{
using tmvtest::BundleFormat;

struct ExportRow
{
    const BundleFormat* format;
    std::set<juce::String> entryPoints;
};

const ExportRow exportRows[] = {
    { &tmvtest::vst3Bundle, { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
    { &tmvtest::lv2Bundle, { "lv2_descriptor", "lv2ui_descriptor" } },
};

class ExportedSymbolsTest : public ::testing::TestWithParam<ExportRow>
{
};

TEST_P (ExportedSymbolsTest, AModuleExportsItsFormatsEntryPointsOnly)
{
    const auto modules = juce::File (GetParam().format->location).findChildFiles (juce::File::findFiles, true, "*.so");
    ASSERT_EQ (modules.size(), 1) << GetParam().format->location;

    juce::ChildProcess nm;
    ASSERT_TRUE (nm.start (juce::StringArray { "nm", "-D", "--defined-only", "-C", modules[0].getFullPathName() },
                           juce::ChildProcess::wantStdOut));
    const auto listing = nm.readAllProcessOutput();
    nm.waitForProcessToFinish (-1);
    ASSERT_EQ (nm.getExitCode(), 0u) << listing;

    // "address type name" per symbol; the name may contain spaces.
    std::set<juce::String> names;
    for (const auto& line : juce::StringArray::fromLines (listing))
        if (line.trim().isNotEmpty())
            names.insert (line.fromFirstOccurrenceOf (" ", false, false).fromFirstOccurrenceOf (" ", false, false));

    for (const auto& name : names)
    {
        EXPECT_FALSE (name.contains ("tmv::")) << name;
        EXPECT_FALSE (name.contains ("TamviraBinaryData")) << name;
    }

    EXPECT_EQ (names, GetParam().entryPoints) << listing;
}

std::string exportName (const ::testing::TestParamInfo<ExportRow>& info)
{
    return info.param.format->name;
}

INSTANTIATE_TEST_SUITE_P (Fast, ExportedSymbolsTest, ::testing::ValuesIn (exportRows), exportName);
} // namespace
