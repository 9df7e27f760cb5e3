#include "HostRun.h"

#include "core/PluginInstanceDatabase.h"
#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneMixerSettings.h"
#include "stage/microphones/MicrophoneSetup.h"
#include "stage/render/RoomSimulatorRouting.h"
#include "stage/sources/SoundSourceSetup.h"
#include "state/ParameterDescriptor.h"
#include "state/ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// Damaged and hostile state chunks restored by a host into the built bundles: scene records with
// values that are not finite numbers, counts beyond their bytes, levels without bounds and a
// position index at the end of int32. Whatever the chunk holds, the output stays finite and within
// its bound, and the instance keeps sounding.

namespace
{
using tmvtest::BundleFormat;
using tmvtest::BundleHost;
using tmvtest::HostResult;
using tmvtest::ParameterEdits;

namespace P = tmv::Parameters;

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

const juce::String preparedSettleMs = "600";

/** Lowest output peak, in dB under the input peak, of an instance that still sounds: the default
    scene gives about -10 dB. */
constexpr double soundingFloorDb = -40.0;

/** A copy of a blob with the four bytes at the offset replaced by the float's or int's pattern. */
juce::var patched (const juce::var& blob, size_t offset, float value)
{
    juce::MemoryBlock bytes (*blob.getBinaryData());
    std::uint32_t bits;
    std::memcpy (&bits, &value, 4);
    for (int i = 0; i < 4; ++i)
        static_cast<juce::uint8*> (bytes.getData())[offset + (size_t) i] = (juce::uint8) (bits >> (8 * i));
    return bytes;
}

juce::var patchedCount (const juce::var& blob, size_t offset, std::int32_t count)
{
    juce::MemoryBlock bytes (*blob.getBinaryData());
    for (int i = 0; i < 4; ++i)
        static_cast<juce::uint8*> (bytes.getData())[offset + (size_t) i] = (juce::uint8) ((std::uint32_t) count >> (8 * i));
    return bytes;
}

/** The default chunk's source, as the blob of one speaker the plug-in wrote for a new instance. */
juce::var defaultSource (const BundleHost& host)
{
    tmv::SoundSourceSetup source;
    source.fromVar (tmvtest::parameterValue (host.getDefaultChunk(), P::soundSourceSetup.id));
    return source.toVar();
}

/** The EBS set-up, as a new ensemble has it, and its routing for one speaker. */
juce::var ebsArray()
{
    tmv::MicrophoneArray array;
    tmv::getMicrophoneSetup (5).getCapsules (array);
    return array.toVar();
}

juce::var ebsRouting()
{
    tmv::MicrophoneArray array;
    tmv::getMicrophoneSetup (5).getCapsules (array);
    tmv::SoundSourceSetup source;
    source.setSingle (0.25f);
    tmv::RoomSimulatorRouting routing;
    routing.setDefaults (array, source);
    return routing.toVar();
}

juce::var mixerOfLevel (float levelDb)
{
    tmv::MicrophoneMixerSettings mixer;
    mixer.resize (2);
    mixer.setLevel (0, levelDb);
    mixer.setLevel (1, levelDb);
    return mixer.toVar();
}

std::string formatName (const ::testing::TestParamInfo<const BundleFormat*>& info)
{
    return info.param->name;
}

const BundleFormat* const bothFormats[] = { &tmvtest::vst3Bundle, &tmvtest::lv2Bundle };

/** One row: what is damaged and where. */
struct Damage
{
    std::string what;
    ParameterEdits instanceEdits;
    ParameterEdits globalEdits;
    std::int32_t refusedId = 0; // a record refused whole: the instance keeps the value it had
};

/** Runs one instance per row (instance K restored from row K's chunk) on noise, after the timers
    have applied the restored scenes; every instance must stay finite, within the bound plus
    extraGainDb and above the sounding floor. */
void expectRowsSound (const BundleHost& host, const std::vector<Damage>& rows, double extraGainDb)
{
    ASSERT_TRUE (host.ready());
    juce::StringArray chunks;
    for (size_t k = 0; k < rows.size(); ++k)
    {
        chunks.add (host.writeChunk ("damaged-" + juce::String ((int) k) + ".chunk", rows[k].instanceEdits,
                                     rows[k].globalEdits));
        ASSERT_TRUE (chunks[(int) k].isNotEmpty()) << rows[k].what;
    }

    const auto saved = host.sandbox.path ("saved");
    const auto result = host.run ({ "--instances", juce::String ((int) rows.size()), "--block", "256", "--blocks", "24",
                                    "--signal", "noise", "--load-chunks", chunks.joinIntoString (","),
                                    "--prepared-settle-ms", preparedSettleMs, "--save-chunks", saved });
    ASSERT_EQ (result.exitCode, 0) << tmvtest::describeRun (result);
    tmvtest::expectCleanOutput (result, extraGainDb);

    const auto inputPeak = tmvtest::numberValue (result, "input-peak");
    for (size_t k = 0; k < rows.size(); ++k)
    {
        const auto peak = tmvtest::numberValue (result, "instance-" + juce::String ((int) k) + "-output-peak");
        EXPECT_GT (peak, inputPeak * juce::Decibels::decibelsToGain (soundingFloorDb))
            << rows[k].what << " went silent\n"
            << tmvtest::describeRun (result);

        if (rows[k].refusedId != 0)
        {
            const auto kept = tmvtest::parameterValue (tmvtest::readBytes (saved + "-" + juce::String ((int) k) + ".chunk"),
                                                       rows[k].refusedId);
            const auto& edits = rows[k].instanceEdits.empty() ? rows[k].globalEdits : rows[k].instanceEdits;
            const auto damaged = std::find_if (edits.begin(), edits.end(),
                                               [&rows, k] (const auto& edit) { return edit.first == rows[k].refusedId; });
            ASSERT_NE (damaged, edits.end());
            EXPECT_TRUE (kept.getBinaryData() != nullptr && *kept.getBinaryData() != *damaged->second.getBinaryData())
                << rows[k].what << ": the damaged record replaced the one in force";
            EXPECT_TRUE (rows[k].refusedId == P::soundSourceSetup.id ? tmv::SoundSourceSetup::isStorable (kept)
                                                                     : tmv::MicrophoneArray::isStorable (kept));
        }
    }
}

/** Instance records: one run holds every row, each instance restored from its own chunk. */
class DamagedStateBundleTest : public ::testing::TestWithParam<const BundleFormat*>
{
protected:
    BundleHost host { *GetParam() };
};

TEST_P (DamagedStateBundleTest, NonFiniteFieldsAndDamagedCountsOfTheInstancesRecordsKeepItSounding)
{
    ASSERT_TRUE (host.ready());
    const auto source = defaultSource (host);
    tmv::SoundSourceSetup many;
    many.fromVar (source);
    many.resize (2000);
    const auto routing = ebsRouting();

    // 'SSSe' offsets: 5 position x, 21 orientation y, 29 count, 49 speaker 0's direction y, 57 its
    // directivity. 'RSRo': 12 the first capsule weight's left factor.
    // clang-format off
    expectRowsSound (host, {
        { "source position NaN", { { P::soundSourceSetup.id, patched (source, 5, notANumber) } }, {} },
        { "source position +inf", { { P::soundSourceSetup.id, patched (source, 5, infinity) } }, {} },
        { "source orientation NaN", { { P::soundSourceSetup.id, patched (source, 21, notANumber) } }, {} },
        { "speaker direction NaN", { { P::soundSourceSetup.id, patched (source, 49, notANumber) } }, {} },
        { "speaker directivity NaN", { { P::soundSourceSetup.id, patched (source, 57, notANumber) } }, {} },
        { "2^31-1 speakers claimed", { { P::soundSourceSetup.id, patchedCount (source, 29, 0x7FFFFFFF) } }, {},
          P::soundSourceSetup.id },
        { "2000 speakers", { { P::soundSourceSetup.id, many.toVar() } }, {}, P::soundSourceSetup.id },
        { "capsule weight +inf", { { P::roomSimulatorRouting.id, patched (routing, 12, infinity) } }, {} },
        { "capsule weight 1e30", { { P::roomSimulatorRouting.id, patched (routing, 12, 1.0e30f) } }, {} },
    }, 0.0);
    // clang-format on
}

TEST_P (DamagedStateBundleTest, LevelsWithoutBoundsStayWithinTheirRanges)
{
    // 'DSLe' reaches at most +12 dB, 'ERLe' at most +24 dB on the reflections.
    // clang-format off
    expectRowsSound (host, {
        { "direct level 200 dB", { { P::directSignalLevel.id, 200.0 } }, {} },
        { "direct level NaN", { { P::directSignalLevel.id, std::nan ("") } }, {} },
        { "reflections level 1000 dB", { { P::earlyReflectionsLevel.id, 1000.0 } }, {} },
        { "reflections level -inf", { { P::earlyReflectionsLevel.id, -std::numeric_limits<double>::infinity() } }, {} },
    }, 24.0);
    // clang-format on
}

TEST_P (DamagedStateBundleTest, TheLargestPositionIndexLeavesRoomForTheNextInstance)
{
    ASSERT_TRUE (host.ready());
    const auto chunk = host.writeChunk ("last-index.chunk", { { P::positionIndex.id, 0x7FFFFFFF } });
    ASSERT_TRUE (chunk.isNotEmpty());
    const auto saved = host.sandbox.path ("saved");
    const auto result = host.run ({ "--instances", "2", "--block", "256", "--blocks", "8", "--signal", "noise",
                                    "--load-chunks", chunk, "--save-chunks", saved });
    ASSERT_EQ (result.exitCode, 0) << tmvtest::describeRun (result);
    tmvtest::expectCleanOutput (result);

    // Both restored with the same index: the first lowered to the highest index, the second after it.
    const auto top = tmv::SortedPluginInstanceList::maxPositionIndex;
    for (int k = 0; k < 2; ++k)
    {
        const auto instanceChunk = tmvtest::readBytes (saved + "-" + juce::String (k) + ".chunk");
        EXPECT_EQ ((int) tmvtest::parameterValue (instanceChunk, P::positionIndex.id), top + k) << "instance " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Fast, DamagedStateBundleTest, ::testing::ValuesIn (bothFormats), formatName);

//==============================================================================
/** A damaged record of the ensemble: it reaches every instance, so each gets a run of its own. */
struct EnsembleDamage
{
    const BundleFormat* format;
    const char* name;
    const char* what;
    std::function<ParameterEdits()> globalEdits;
    double extraGainDb;
    std::int32_t refusedId = 0;
};

void PrintTo (const EnsembleDamage& row, std::ostream* stream)
{
    *stream << row.format->name << ": " << row.what;
}

std::vector<EnsembleDamage> ensembleDamages()
{
    // 'MiSe': 16 the position's z, 48 the first capsule's direction, 60 its polar pattern.
    const auto nonFinitePosition = [] { return ParameterEdits { { P::microphoneSetup.id, patched (ebsArray(), 16, -infinity) } }; };
    const auto nonFiniteCapsule = [] {
        return ParameterEdits { { P::microphoneSetup.id, patched (patched (ebsArray(), 48, notANumber), 60, notANumber) } };
    };
    const auto manyCapsules = [] {
        tmv::MicrophoneArray many;
        many.fromVar (ebsArray());
        many.resize (2000);
        return ParameterEdits { { P::microphoneSetup.id, many.toVar() } };
    };
    const auto infiniteLevel = [] { return ParameterEdits { { P::microphoneMixerParameters.id, mixerOfLevel (infinity) } }; };
    const auto loudLevel = [] { return ParameterEdits { { P::microphoneMixerParameters.id, mixerOfLevel (60.0f) } }; };

    std::vector<EnsembleDamage> rows;
    for (const auto* format : bothFormats)
    {
        rows.push_back ({ format, "MicrophonePositionMinusInf", "microphone position -inf", nonFinitePosition, 0.0 });
        rows.push_back ({ format, "CapsuleDirectionAndPatternNaN", "capsule direction and pattern NaN", nonFiniteCapsule, 0.0 });
        rows.push_back ({ format, "TwoThousandCapsules", "2000 capsules", manyCapsules, 0.0, P::microphoneSetup.id });
        rows.push_back ({ format, "MixerLevelPlusInf", "mixer level +inf", infiniteLevel, 0.0 });
        rows.push_back ({ format, "MixerLevel60dB", "mixer level 60 dB, at most +12 dB", loudLevel, 12.0 });
    }
    return rows;
}

std::string ensembleDamageName (const ::testing::TestParamInfo<EnsembleDamage>& info)
{
    return std::string (info.param.format->name) + "_" + info.param.name;
}

class DamagedEnsembleStateBundleTest : public ::testing::TestWithParam<EnsembleDamage>
{
protected:
    BundleHost host { *GetParam().format };
};

TEST_P (DamagedEnsembleStateBundleTest, NonFiniteFieldsDamagedCountsAndLoudLevelsKeepTheEnsembleSounding)
{
    expectRowsSound (host, { { GetParam().what, {}, GetParam().globalEdits(), GetParam().refusedId } },
                     GetParam().extraGainDb);
}

INSTANTIATE_TEST_SUITE_P (Fast, DamagedEnsembleStateBundleTest, ::testing::ValuesIn (ensembleDamages()), ensembleDamageName);
} // namespace
