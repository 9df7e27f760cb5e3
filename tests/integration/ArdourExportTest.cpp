#include "HostRun.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>

// Ardour's headless export (ardour7-export) of a session whose one track carries the built bundle
// and plays a region from disk: the session is made with ardour7-lua, the region added to its
// file, the export run in the sandbox. Skipped where Ardour's command-line tools are not installed.
//
// Ardour 7.3's export can deadlock on its own: Session::start_audio_export holds the engine's
// process lock while it waits for the butler thread to pause, and a butler still busy with the
// buffering adjustment queued while the session loaded needs that same lock. The export then never
// returns, whatever the tracks carry (Ardour's own a-EQ as much as this plug-in). An export that has not ended within
// the time-out is killed and run once more; the retries are counted and printed.

namespace
{
using tmvtest::BundleFormat;

constexpr int sampleRate = 48000;
constexpr int regionSeconds = 2;
constexpr int regionSamples = regionSeconds * sampleRate;
constexpr int exportTimeoutMs = 45000;    // an export takes about 3 s here
constexpr int setupTimeoutMs = 30000;     // making the session, scanning the VST3
constexpr const char* sessionName = "tmvexport";

/** The program's file in PATH; a nonexistent file when it is not there. */
juce::File findInPath (const juce::String& name)
{
    const auto* path = std::getenv ("PATH");

    for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? path : "", ":", ""))
    {
        const auto candidate = juce::File::createFileWithoutCheckingPath (folder).getChildFile (name);

        if (folder.isNotEmpty() && candidate.existsAsFile())
            return candidate;
    }

    return {};
}

/** What a run under runWithTimeout did. */
struct TimedRun
{
    bool started = false;
    bool finished = false;     // false: killed at the time-out
    int exitCode = -1;
    juce::String output;       // stdout and stderr together
    juce::String stacks;       // a hung run's threads (with gdb installed)
};

/** From gdb's "thread apply all bt" output, the threads that tell where a hung export waits: the
    main thread, the butler and any thread inside the plug-in, each with its Ardour and plug-in
    frames. */
juce::String summariseStacks (const juce::String& backtraces)
{
    juce::StringArray kept, thread;
    bool wanted = false;

    const auto flush = [&] {
        if (wanted)
            kept.addArray (thread);

        thread.clear();
        wanted = false;
    };

    for (const auto& line : juce::StringArray::fromLines (backtraces))
    {
        if (line.startsWith ("Thread "))
        {
            flush();
            thread.add (line);
            wanted = line.startsWith ("Thread 1 ") || line.contains ("\"butler\"");
        }
        else if (! thread.isEmpty() && (line.contains ("ARDOUR::") || line.contains ("tmv::")))
        {
            thread.add (line);
            wanted = wanted || line.contains ("tmv::");
        }
    }

    flush();
    return kept.joinIntoString ("\n");
}

/** Runs the command with its output in the log file; a run that has not ended after timeoutMs has
    its threads' stacks taken (when gdb is installed) and is killed. */
TimedRun runWithTimeout (const juce::StringArray& command, int timeoutMs, const juce::File& log)
{
    // The shell writes its process id first and then becomes the program: the id is the
    // program's, for gdb, and the kill reaches the program itself.
    juce::StringArray wrapped { "/bin/sh", "-c", "echo \"pid: $$\" > \"$0\"; exec \"$@\" >> \"$0\" 2>&1",
                                log.getFullPathName() };
    wrapped.addArray (command);

    TimedRun run;
    juce::ChildProcess process;
    run.started = process.start (wrapped, 0);

    if (! run.started)
        return run;

    run.finished = process.waitForProcessToFinish (timeoutMs);

    if (run.finished)
    {
        run.exitCode = (int) process.getExitCode();
    }
    else
    {
        const auto pid = log.loadFileAsString().fromFirstOccurrenceOf ("pid: ", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
        const auto gdb = findInPath ("gdb");

        if (gdb.existsAsFile() && pid.containsOnly ("0123456789") && pid.isNotEmpty())
        {
            juce::ChildProcess debugger;

            if (debugger.start (juce::StringArray { gdb.getFullPathName(), "-p", pid, "-batch", "-ex", "thread apply all bt" },
                                juce::ChildProcess::wantStdOut))
            {
                run.stacks = summariseStacks (debugger.readAllProcessOutput());
                debugger.waitForProcessToFinish (setupTimeoutMs);
            }
        }

        process.kill();
        process.waitForProcessToFinish (setupTimeoutMs);
    }

    run.output = log.loadFileAsString();
    return run;
}

std::string describe (const TimedRun& run)
{
    return (run.finished ? "exit code " + std::to_string (run.exitCode) : std::string ("killed at the time-out"))
           + "\n" + run.output.toStdString() + (run.stacks.isNotEmpty() ? "\nstacks:\n" + run.stacks.toStdString() : "");
}

/** The dry region: a gated 440 Hz tone on the left, noise on the right. */
juce::AudioBuffer<float> makeRegion()
{
    juce::AudioBuffer<float> region (2, regionSamples);
    juce::Random random (7);

    for (int i = 0; i < regionSamples; ++i)
    {
        const auto gate = (i / 12000) % 2 == 0 ? 1.0f : 0.0f;
        region.setSample (0, i, 0.25f * gate * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) i / (float) sampleRate));
        region.setSample (1, i, 0.18f * (2.0f * random.nextFloat() - 1.0f));
    }

    return region;
}

bool writeMonoWav (const juce::File& file, const juce::AudioBuffer<float>& audio, int channel)
{
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 1, 16, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    const float* channels[] = { audio.getReadPointer (channel) };
    return writer->writeFromFloatArrays (channels, 1, audio.getNumSamples());
}

/** The first value of the attribute in the text; empty when absent. */
juce::String attributeValue (const juce::String& text, const juce::String& attribute)
{
    const auto key = attribute + "=\"";
    const auto at = text.indexOf (key);
    return at < 0 ? juce::String() : text.substring (at + key.length()).upToFirstOccurrenceOf ("\"", false, false);
}

/** Adds the region (two mono sources in the session's audio folder) to the first audio playlist of
    the session file made by ardour7-lua, and the session range that the export covers. An
    explanation of what is missing when the file is not as expected, empty on success. */
juce::String addRegion (const juce::File& sessionFolder)
{
    const auto sessionFile = sessionFolder.getChildFile (juce::String (sessionName) + ".ardour");
    auto text = sessionFile.loadFileAsString();
    const auto audioFolder = sessionFolder.getChildFile ("interchange").getChildFile (sessionName).getChildFile ("audiofiles");
    const auto region = makeRegion();

    if (! audioFolder.isDirectory() || ! writeMonoWav (audioFolder.getChildFile ("dry-L.wav"), region, 0)
        || ! writeMonoWav (audioFolder.getChildFile ("dry-R.wav"), region, 1))
        return "cannot write the sources into " + audioFolder.getFullPathName();

    // Positions and lengths are in the tempo map's superclock ticks ("a" for audio time); a length
    // carries the position it starts at.
    const auto ticksPerSecond = attributeValue (text, "superclocks-per-second").getLargeIntValue();
    const auto idCounter = attributeValue (text, "id-counter").getLargeIntValue();
    const auto openPlaylist = text.indexOf ("<Playlist ");
    const auto closePlaylist = openPlaylist < 0 ? -1 : text.indexOf (openPlaylist, "/>");

    if (ticksPerSecond <= 0 || idCounter <= 0 || closePlaylist < 0 || ! text.contains ("<Sources/>")
        || ! text.contains ("<Regions/>") || ! text.contains ("<Locations/>"))
        return "unexpected session file:\n" + text.substring (0, 2000);

    const auto end = "a" + juce::String (ticksPerSecond * regionSeconds);
    const auto left = idCounter + 1, right = idCounter + 2, whole = idCounter + 3, inPlaylist = idCounter + 4,
               range = idCounter + 5;

    const auto regionElement = [&] (juce::int64 id, const juce::String& name, bool wholeFile) {
        const juce::String flag (wholeFile ? "1" : "0");
        // clang-format off
        return "<Region name=\"" + name + "\" muted=\"0\" opaque=\"1\" locked=\"0\" video-locked=\"0\" automatic=\"" + flag
               + "\" whole-file=\"" + flag + "\" import=\"0\" external=\"0\" sync-marked=\"0\" left-of-split=\"0\" "
               "right-of-split=\"0\" hidden=\"0\" position-locked=\"0\" valid-transients=\"0\" start=\"a0\" length=\""
               + end + "@a0\" position=\"a0\" sync-position=\"a0\" ancestral-start=\"a0\" ancestral-length=\"a0@a0\" "
               "stretch=\"1\" shift=\"1\" layering-index=\"0\" envelope-active=\"0\" default-fade-in=\"0\" "
               "default-fade-out=\"0\" fade-in-active=\"1\" fade-out-active=\"1\" scale-amplitude=\"1\" id=\""
               + juce::String (id) + "\" type=\"audio\" first-edit=\"nothing\" source-0=\"" + juce::String (left)
               + "\" source-1=\"" + juce::String (right) + "\" master-source-0=\"" + juce::String (left)
               + "\" master-source-1=\"" + juce::String (right) + "\" channels=\"2\"/>";
        // clang-format on
    };

    text = text.substring (0, closePlaylist) + ">\n" + regionElement (inPlaylist, "dry.1", false) + "\n</Playlist>"
           + text.substring (closePlaylist + 2);
    text = text.replace ("<Sources/>",
                         "<Sources>\n<Source version=\"7000\" name=\"dry-L.wav\" type=\"audio\" id=\"" + juce::String (left)
                             + "\" channel=\"0\"/>\n<Source version=\"7000\" name=\"dry-R.wav\" type=\"audio\" id=\""
                             + juce::String (right) + "\" channel=\"0\"/>\n</Sources>");
    text = text.replace ("<Regions/>", "<Regions>\n" + regionElement (whole, "dry", true) + "\n</Regions>");
    text = text.replace ("<Locations/>", "<Locations>\n<Location id=\"" + juce::String (range)
                                             + "\" name=\"session\" start=\"a0\" end=\"" + end
                                             + "\" flags=\"IsSessionRange\" locked=\"0\" timestamp=\"0\"/>\n</Locations>");
    text = text.replace ("id-counter=\"" + juce::String (idCounter) + "\"", "id-counter=\"" + juce::String (range + 10) + "\"");

    return sessionFile.replaceWithText (text) ? juce::String() : "cannot write " + sessionFile.getFullPathName();
}

/** The Lua script that makes the session: one stereo track with the plug-in, found by its name
    and format among the plug-ins Ardour has discovered. */
juce::String sessionScript (const juce::File& sessionFolder, const BundleFormat& format)
{
    // clang-format off
    return "AudioEngine:set_backend (\"None (Dummy)\", \"\", \"\")\n"
           "local s = create_session (\"" + sessionFolder.getFullPathName() + "\", \"" + sessionName + "\", "
           + juce::String (sampleRate) + ")\n"
           "assert (s, \"no session\")\n"
           "local found = nil\n"
           "for p in ARDOUR.LuaAPI.list_plugins ():iter () do\n"
           "  if p.name == \"Tamvira 2\" and p.type == ARDOUR.PluginType." + (format.isLv2 ? "LV2" : "VST3") + " then found = p end\n"
           "end\n"
           "assert (found, \"the plug-in is not among Ardour's plug-ins\")\n"
           "local track = Session:new_audio_track (2, 2, nil, 1, \"Audio\", -1, ARDOUR.TrackMode.Normal, true):front ()\n"
           "local plugin = ARDOUR.LuaAPI.new_plugin (Session, found.unique_id, found.type, \"\")\n"
           "assert (not plugin:isnil (), \"the plug-in was not created\")\n"
           "track:add_processor_by_index (plugin, 0, nil, true)\n"
           "Session:save_state (\"\", false, false, false, false, false)\n"
           "print (\"session-made: \" .. found.unique_id)\n";
    // clang-format on
}

class ArdourExportTest : public ::testing::TestWithParam<const BundleFormat*>
{
};

TEST_P (ArdourExportTest, ExportsTheTrackThroughThePlugIn)
{
    const auto exporter = findInPath ("ardour7-export");
    const auto lua = findInPath ("ardour7-lua");

    if (! exporter.existsAsFile() || ! lua.existsAsFile())
        GTEST_SKIP() << "Ardour 7's command-line tools (ardour7-export, ardour7-lua) are not installed";

    // /usr/bin/ardour7-export is a link to Ardour's launcher script in .../ardour7/utils; the VST3
    // scanner and Ardour's libraries are in the folder above.
    const auto ardourFolder = exporter.getLinkedTarget().getParentDirectory().getParentDirectory();
    const auto scanner = ardourFolder.getChildFile ("ardour-vst3-scanner");
    const auto& format = *GetParam();

    if (! format.isLv2 && ! scanner.existsAsFile())
        GTEST_SKIP() << "Ardour's VST3 scanner is not at " << scanner.getFullPathName();

    const tmvtest::Sandbox sandbox;

    // The bundle is linked into the sandbox's plug-in folder: Ardour trusts a VST3 cache entry only
    // when the module is older than it, which a copy made now is not.
    const juce::File bundle (format.location);
    const auto pluginFolder = sandbox.home().getChildFile (format.isLv2 ? ".lv2" : ".vst3");
    const auto linkedBundle = pluginFolder.getChildFile (bundle.getFileName());
    ASSERT_TRUE (pluginFolder.createDirectory());
    ASSERT_TRUE (bundle.createSymbolicLink (linkedBundle, true)) << linkedBundle.getFullPathName();

    if (! format.isLv2)
    {
        const auto scan = runWithTimeout ({ "/usr/bin/env", "LD_LIBRARY_PATH=" + ardourFolder.getFullPathName(),
                                            scanner.getFullPathName(), linkedBundle.getFullPathName() },
                                          setupTimeoutMs, sandbox.work().getChildFile ("scan.log"));
        ASSERT_TRUE (scan.finished && scan.exitCode == 0) << describe (scan);
    }

    const auto sessionFolder = sandbox.work().getChildFile (sessionName);
    const auto script = sandbox.work().getChildFile ("make-session.lua");
    ASSERT_TRUE (script.replaceWithText (sessionScript (sessionFolder, format)));
    const auto made = runWithTimeout ({ lua.getFullPathName(), script.getFullPathName() }, setupTimeoutMs,
                                      sandbox.work().getChildFile ("make-session.log"));
    ASSERT_TRUE (made.finished && made.output.contains ("session-made: ")) << describe (made);

    const auto problem = addRegion (sessionFolder);
    ASSERT_TRUE (problem.isEmpty()) << problem;

    // One retry after a hang: Ardour's own deadlock (see the top of this file) struck about one
    // export in 300 run four at a time here, alike with this plug-in, a bare JUCE pass-through and
    // Ardour's a-EQ. A second hang in a row fails the test.
    const auto output = sandbox.work().getChildFile ("export.wav");
    TimedRun exported;
    int retries = 0;

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        output.deleteFile();
        exported = runWithTimeout ({ exporter.getFullPathName(), sessionFolder.getFullPathName(), sessionName, "-o",
                                     output.getFullPathName() },
                                   exportTimeoutMs, sandbox.work().getChildFile ("export-" + juce::String (attempt) + ".log"));

        if (exported.finished || attempt == 1)
            break;

        ++retries;
        std::cout << "Ardour export hung (" << format.name << "), killed and retried: " << retries << " retry\n"
                  << exported.stacks << std::endl;
    }

    std::cout << "ardour-export-retries: " << retries << std::endl;
    RecordProperty ("ardour_export_retries", retries);

    ASSERT_TRUE (exported.finished) << "the export hung twice\n"
                                    << describe (exported);
    ASSERT_EQ (exported.exitCode, 0) << describe (exported);
    ASSERT_TRUE (exported.output.contains ("* Done.")) << describe (exported);

    const auto audio = tmvtest::readWav (output.getFullPathName());
    ASSERT_EQ (audio.getNumChannels(), 2) << describe (exported);
    ASSERT_EQ (audio.getNumSamples(), regionSamples) << describe (exported);

    // The plug-in played: the export is finite, not silent, and not the dry region (a host that
    // cannot load a plug-in keeps its place in the track and passes the signal through).
    const auto dry = makeRegion();
    double dryEnergy = 0.0, difference = 0.0, exportEnergy = 0.0;
    bool finite = true;

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < regionSamples; ++i)
        {
            const double out = audio.getSample (channel, i), in = dry.getSample (channel, i);
            finite = finite && std::isfinite (out);
            exportEnergy += out * out;
            dryEnergy += in * in;
            difference += (out - in) * (out - in);
        }
    }

    EXPECT_TRUE (finite);
    EXPECT_GT (exportEnergy, 0.01 * dryEnergy);
    EXPECT_GT (difference, 0.1 * dryEnergy) << "the export is the dry region: the plug-in did not process";
}

std::string formatName (const ::testing::TestParamInfo<const BundleFormat*>& info)
{
    return info.param->name;
}

INSTANTIATE_TEST_SUITE_P (Bundles, ArdourExportTest, ::testing::Values (&tmvtest::vst3Bundle, &tmvtest::lv2Bundle),
                          formatName);
} // namespace
