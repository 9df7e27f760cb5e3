/*
 * Runs programs and plug-in bundles as child processes, turns their text output into key/value
 * results, and reads, edits and compares saved state chunks. A bundle run passes from runBundle
 * through runTmvhost to runProgram, which parses the report and records unexpected JUCE assertions
 * as test failures. Sandbox changes the environment of the whole test process, which the children
 * inherit, so it must exist before a run and outlive it. BundleHost saves a default chunk once,
 * and writeChunk derives edited chunks from it. The chunk functions share one layout: four leading
 * bytes, an instance set, then a global set.
 */
#include "HostRun.h"

#include "state/ParameterSetSerializer.h"
#include "state/ParameterTable.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace
{
// Length of the prefix before the first set stream. It is skipped or copied here, never checked.
constexpr std::size_t stateMagicBytes = 4;

/** One set stream (a whole chunk part) with the edited values replaced, appended to out; false
    when the part does not parse or lacks an edited id. bytesUsed receives the part's length. */
bool appendEditedPart (const char* bytes, std::size_t size, const tmvtest::ParameterEdits& edits,
                       juce::MemoryOutputStream& out, std::size_t& bytesUsed)
{
    auto part = tmv::ParameterSetSerializer::parse (bytes, size);

    if (! part.complete)
        return false;

    // This is the length of the part as read, not as rewritten, because the caller uses it to find
    // the next part in the source chunk.
    bytesUsed = part.bytesUsed;

    for (const auto& [id, value] : edits)
    {
        bool found = false;

        // The loop goes on after a match, so an id that occurs twice in the part gets the new
        // value in both places.
        for (auto& pair : part.pairs)
        {
            if (pair.first == id)
            {
                pair.second = value;
                found = true;
            }
        }

        // Nothing has been written to out for this part yet, so a missing id leaves no
        // half-written part behind.
        if (! found)
            return false;
    }

    // The stream form is the pair count, then id and value for each pair, in the order in which
    // they were parsed.
    out.writeInt (part.pairs.size());

    for (const auto& [id, value] : part.pairs)
    {
        out.writeInt (id);
        tmv::ParameterSetSerializer::writeValue (out, value);
    }

    return true;
}

/** id -> the value's stream form, for one set stream; false when it does not parse. */
bool valueBytesById (const char* bytes, std::size_t size, std::map<std::int32_t, juce::MemoryBlock>& values,
                     std::size_t& bytesUsed)
{
    const auto part = tmv::ParameterSetSerializer::parse (bytes, size);

    if (! part.complete)
        return false;

    for (const auto& [id, value] : part.pairs)
    {
        // Values are kept in serialized form so that two chunks are compared by the exact bytes
        // they store, not by the looser equality of juce::var. If an id repeats, the last value
        // stays.
        juce::MemoryOutputStream form;
        tmv::ParameterSetSerializer::writeValue (form, value);
        values[id] = form.getMemoryBlock();
    }

    bytesUsed = part.bytesUsed;
    return true;
}

// Spells an id as four characters, highest byte first: 0x41424344 gives "ABCD".
juce::String codeText (std::int32_t id)
{
    juce::String text;

    for (int shift = 24; shift >= 0; shift -= 8)
        text << juce::String::charToString ((juce::juce_wchar) ((id >> shift) & 0xff));

    return text;
}

/** The JUCE assertions of a run that the run itself asks for: a host that sets and gets state on
    a worker thread of its own (the default of tmvhost's background actions) is warned about by
    its own hosting code, and so is the restart the plug-in requests from inside such a call; a
    block beyond the prepared size (--oversize-block) is warned about by the LV2 client. Every
    other assertion, above all any of the plug-in's own code, is a fault. */
juce::StringArray unexpectedAssertions (const juce::StringArray& command, const juce::String& output)
{
    // Without --state-thread, indexOf gives -1 and the lookup lands on element 0, the program
    // itself. That is not "message", so a missing option counts as the worker thread, which is the
    // default.
    const auto stateOnWorker = (command.contains ("--automate-chunks") || command.contains ("--roundtrip-while-processing"))
                               && command[command.indexOf ("--state-thread") + 1] != "message";
    const auto oversize = command.contains ("--oversize-block");
    juce::StringArray unexpected;

    for (const auto& line : juce::StringArray::fromLines (output))
    {
        if (! line.contains ("JUCE Assertion failure"))
            continue;

        const auto hostSide = line.contains ("juce_VST3PluginFormat.cpp") || line.contains ("juce_LV2PluginFormat.cpp");

        // The oversize case is tied to one source line of the LV2 client. If a JUCE update moves
        // that assertion, the number here has to follow, or runs with --oversize-block will fail.
        if ((hostSide && stateOnWorker) || (oversize && line.contains ("juce_LV2_Client.cpp:521")))
            continue;

        unexpected.add (line);
    }

    return unexpected;
}

// The constructor saves and unsets each of these, but gives new values to only five. The display
// variables, XDG_DOCUMENTS_DIR and LV2_PATH stay unset while the sandbox lives.
const char* const sandboxedVariables[] = { "HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                           "XDG_DOCUMENTS_DIR", "DISPLAY", "WAYLAND_DISPLAY", "LV2_PATH" };
} // namespace

namespace tmvtest
{
Sandbox::Sandbox()
{
    // The root is chosen before the environment changes below, so its place follows the caller's
    // settings. Process id and time keep parallel test processes apart.
    root = juce::File::getSpecialLocation (juce::File::tempDirectory)
               .getNonexistentChildFile ("tmv-integration-" + juce::String ((int) getpid()) + "-"
                                             + juce::String (juce::Time::currentTimeMillis()),
                                         "", false);

    for (const auto& folder : { home(), home().getChildFile (".config"), home().getChildFile (".local/share"),
                                home().getChildFile (".cache"), temp(), work() })
        folder.createDirectory();

    for (const auto* name : sandboxedVariables)
    {
        const auto* value = std::getenv (name);
        // The value is copied before unsetenv, which may invalidate the pointer from getenv. The
        // optional keeps a variable that was unset distinct from one set to an empty string.
        savedEnvironment.emplace_back (name, value != nullptr ? std::optional<std::string> (value) : std::nullopt);
        unsetenv (name);
    }

    setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
    setenv ("TMPDIR", temp().getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home().getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home().getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CACHE_HOME", home().getChildFile (".cache").getFullPathName().toRawUTF8(), 1);
}

// Puts back the saved environment. Sandboxes that overlap must end in reverse order of creation,
// or an older one's values would be restored too late or overwritten.
Sandbox::~Sandbox()
{
    for (const auto& [name, value] : savedEnvironment)
    {
        if (value.has_value())
            setenv (name.c_str(), value->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    root.deleteRecursively();
}

juce::String HostResult::value (const juce::String& key) const
{
    // A key the run never printed reads as an empty string, so comparing it with an expected "0"
    // fails instead of passing unnoticed.
    const auto found = values.find (key);
    return found != values.end() ? found->second : juce::String();
}

juce::StringArray onOwnScreen (const juce::StringArray& command)
{
    // The server picks a free display itself: parallel runs never race for a display number.
    juce::StringArray wrapped { "env", "OWN_DISPLAY_SCREEN=" + juce::String (ownScreenWidth) + "x" + juce::String (ownScreenHeight) + "x24",
                                TMV_OWN_DISPLAY_SCRIPT };
    wrapped.addArray (command);
    return wrapped;
}

HostResult runProgram (const juce::StringArray& command)
{
    HostResult result;
    juce::ChildProcess process;

    // ChildProcess reads a child killed by a signal as exit code 0, so a crash after the last
    // report line would pass for a clean run. A shell runs the command and prints its status,
    // 128 + the signal's number for a killed one, as the last line.
    juce::StringArray wrapped { "/bin/sh", "-c", juce::String ("\"$@\"; echo \"") + exitStatusKey + ": $?\"", "sh" };
    // The command follows "sh", which becomes $0, so "$@" expands to exactly these arguments and
    // spaces or quotes in them need no escaping.
    wrapped.addArray (command);

    if (! process.start (wrapped, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        result.output = "cannot start " + command.joinIntoString (" ");
        return result;
    }

    // Output is read to its end before the wait. A child that fills the pipe would block, and
    // waiting for it first would never finish.
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (-1);

    // The status line is the shell's, not the program's: it leaves the output.
    const auto statusAt = result.output.lastIndexOf (juce::String (exitStatusKey) + ": ");
    // The last occurrence counts, so the same text printed earlier by the program does no harm. A
    // program killed by signal 11 yields "139", which is 128 + 11.
    const auto status = statusAt >= 0 ? result.output.substring (statusAt).fromFirstOccurrenceOf (": ", false, false).trim()
                                      : juce::String();
    // A missing or non-numeric status becomes -1, so it cannot be taken for success.
    result.exitCode = status.isNotEmpty() && status.containsOnly ("0123456789") ? status.getIntValue() : -1;

    if (statusAt >= 0)
        result.output = result.output.substring (0, statusAt);

    for (const auto& line : juce::StringArray::fromLines (result.output))
    {
        // Splits at the first ": ", so "editor-width: 1350" gives the key "editor-width" and the
        // value "1350", and later colons stay in the value. Lines without a key are ignored, and a
        // repeated key keeps its last value.
        const auto separator = line.indexOf (": ");

        if (separator > 0)
            result.values[line.substring (0, separator)] = line.substring (separator + 2);
    }

    // Both JUCE builds, the plug-in's and the host's, log their assertions (JUCE_LOG_ASSERTIONS).
    const auto unexpected = unexpectedAssertions (command, result.output);
    // EXPECT does not leave the function, so the caller still gets the result after a failure is
    // recorded.
    EXPECT_TRUE (unexpected.isEmpty()) << unexpected.joinIntoString ("\n") << "\n"
                                       << describeRun (result);
    return result;
}

HostResult runTmvhost (const juce::StringArray& args, bool withReport, bool ownScreen)
{
    juce::StringArray command { TMV_TMVHOST_PATH };
    command.addArray (args);

    // The "key: value" report the tests read comes with --info only.
    if (withReport && ! args.contains ("--info") && ! args.contains ("--help"))
        command.add ("--info");

    return runProgram (ownScreen ? onOwnScreen (command) : command);
}

juce::AudioBuffer<float> readWav (const juce::String& path)
{
    juce::WavAudioFormat wav;
    // The reader takes over the stream released here; the true argument has the stream deleted if
    // no reader can be made. The returned buffer is then empty.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (juce::File (path).createInputStream().release(), true));
    juce::AudioBuffer<float> audio;

    if (reader != nullptr)
    {
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    }

    return audio;
}

juce::MemoryBlock readBytes (const juce::String& path)
{
    juce::MemoryBlock bytes;
    // The outcome is not reported: a missing file gives an empty block, which callers recognise by
    // its size.
    juce::File (path).loadFileAsData (bytes);
    return bytes;
}

bool writeBytes (const juce::String& path, const juce::MemoryBlock& bytes)
{
    return juce::File (path).replaceWithData (bytes.getData(), bytes.getSize());
}

const BundleFormat vst3Bundle { "Vst3", "--vst3", TMV_VST3_BUNDLE, false };
const BundleFormat lv2Bundle { "Lv2", "--lv2", TMV_LV2_BUNDLE, true };

HostResult runBundle (const BundleFormat& format, const juce::StringArray& args, bool ownScreen)
{
    juce::StringArray all { format.option, format.location };
    all.addArray (args);
    return runTmvhost (all, true, ownScreen);
}

std::string describeRun (const HostResult& result)
{
    return ("exit code " + juce::String (result.exitCode) + ", output:\n" + result.output).toStdString();
}

double numberValue (const HostResult& result, const juce::String& key)
{
    const auto text = result.value (key).trim();

    // Missing or non-numeric text, "inf" and "nan" included, becomes NaN. NaN equals nothing, so
    // an EXPECT_EQ on it fails.
    if (text.isEmpty() || ! text.containsOnly ("-+.0123456789eE"))
        return std::numeric_limits<double>::quiet_NaN();

    return text.getDoubleValue();
}

void expectCleanOutput (const HostResult& result, double extraGainDb)
{
    EXPECT_EQ (result.value ("output-nonfinite"), "0") << describeRun (result);
    EXPECT_EQ (result.value ("output-denormals"), "0") << describeRun (result);

    const auto inputPeak = numberValue (result, "input-peak");
    const auto outputPeak = numberValue (result, "outputs-peak");
    // ASSERT returns from this function only; the calling test carries on with its next statement.
    ASSERT_TRUE (std::isfinite (inputPeak) && std::isfinite (outputPeak)) << describeRun (result);
    // The allowance in dB is turned into a factor on the input peak: a total of 6 dB with an input
    // peak of 0.5 permits about 0.998. With a silent input the output must be silent too.
    EXPECT_LE (outputPeak, inputPeak * juce::Decibels::decibelsToGain (burstBoundDb + extraGainDb))
        << "output peak " << juce::Decibels::gainToDecibels (outputPeak / inputPeak) << " dB over the input peak\n"
        << describeRun (result);
}

juce::var parameterValue (const juce::MemoryBlock& chunk, std::int32_t id)
{
    std::size_t offset = stateMagicBytes;

    // The instance set is searched first, so its value wins if an id is in both sets. A part that
    // does not parse ends the search, since the start of the next is then unknown.
    for (int part = 0; part < 2 && offset < chunk.getSize(); ++part)
    {
        const auto parsed = tmv::ParameterSetSerializer::parse (static_cast<const char*> (chunk.getData()) + offset,
                                                                chunk.getSize() - offset);

        if (! parsed.complete)
            break;

        for (const auto& [pairId, value] : parsed.pairs)
            if (pairId == id)
                return value;

        offset += parsed.bytesUsed;
    }

    // A void var means that the id was not found.
    return {};
}

// If the run fails, defaultChunk stays empty, and writeChunk then returns an empty path.
BundleHost::BundleHost (const BundleFormat& formatToUse) : format (formatToUse)
{
    tmv::defineParameters();
    const auto path = sandbox.path ("default.chunk");

    // After its timers have run: a new instance fills in the routing of its source on them.
    if (run ({ "--blocks", "1", "--settle-ms", "600", "--save-chunk", path }).exitCode == 0)
        defaultChunk = readBytes (path);
}

juce::String BundleHost::writeChunk (const juce::String& name, const ParameterEdits& instanceEdits,
                                     const ParameterEdits& globalEdits) const
{
    const auto chunk = withParameterValues (defaultChunk, instanceEdits, globalEdits);
    const auto path = sandbox.path (name);
    // The size is checked before writing because replaceWithData deletes the file when given no
    // bytes. An empty path tells the caller that the edit or the write failed.
    return chunk.getSize() > 0 && writeBytes (path, chunk) ? path : juce::String();
}

// Lists the differing ids per part, for example "instance: ABCD; global: -", where "-" means no
// difference. The leading bytes are not compared.
juce::String describeChunkDifference (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    juce::StringArray parts;
    std::size_t offsetA = stateMagicBytes, offsetB = stateMagicBytes;

    for (const auto* name : { "instance", "global" })
    {
        std::map<std::int32_t, juce::MemoryBlock> valuesA, valuesB;
        std::size_t usedA = 0, usedB = 0;

        // The size checks come first because the subtractions are unsigned and would wrap to a
        // huge length.
        if (a.getSize() < offsetA || b.getSize() < offsetB
            || ! valueBytesById (static_cast<const char*> (a.getData()) + offsetA, a.getSize() - offsetA, valuesA, usedA)
            || ! valueBytesById (static_cast<const char*> (b.getData()) + offsetB, b.getSize() - offsetB, valuesB, usedB))
        {
            parts.add (juce::String (name) + ": does not parse");
            break;
        }

        juce::StringArray differing;

        // count is tested before valuesB[id], so the lookup never inserts an entry that the next
        // loop would see.
        for (const auto& [id, bytes] : valuesA)
            if (valuesB.count (id) == 0 || valuesB[id] != bytes)
                differing.add (codeText (id));

        // Only ids missing from the first chunk are added here; changed values were listed above
        // and would otherwise appear twice.
        for (const auto& [id, bytes] : valuesB)
            if (valuesA.count (id) == 0)
                differing.add (codeText (id));

        parts.add (juce::String (name) + ": " + (differing.isEmpty() ? juce::String ("-") : differing.joinIntoString (" ")));
        // Each chunk has its own offset because the same part can differ in length between the
        // two.
        offsetA += usedA;
        offsetB += usedB;
    }

    return parts.joinIntoString ("; ");
}

juce::MemoryBlock withParameterValues (const juce::MemoryBlock& chunk, const ParameterEdits& instanceEdits,
                                       const ParameterEdits& globalEdits)
{
    if (chunk.getSize() < stateMagicBytes)
        return {};

    const auto* bytes = static_cast<const char*> (chunk.getData());
    juce::MemoryOutputStream edited;
    edited.write (bytes, stateMagicBytes);
    std::size_t instanceBytes = 0, globalBytes = 0;

    if (! appendEditedPart (bytes + stateMagicBytes, chunk.getSize() - stateMagicBytes, instanceEdits, edited, instanceBytes))
        return {};

    // Counted in the source chunk, whatever the length of the edited part: an instance part of 100
    // bytes puts the global part at 104.
    const auto globalStart = stateMagicBytes + instanceBytes;

    // The two parts must fill the chunk exactly. Leftover bytes would be lost in the edited copy,
    // so they make the call return an empty block.
    if (! appendEditedPart (bytes + globalStart, chunk.getSize() - globalStart, globalEdits, edited, globalBytes)
        || globalStart + globalBytes != chunk.getSize())
        return {};

    return edited.getMemoryBlock();
}
} // namespace tmvtest
