#include "HostRun.h"

#include "state/ParameterSetSerializer.h"
#include "state/ParameterTable.h"

#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>

// The built Standalone keeps the session's state in its settings file whichever way it is ended:
// its window's close button, Ctrl+C in the terminal (SIGINT), or a logout or service manager
// (SIGTERM); and the next start restores it. It plays through ALSA or a JACK server.

namespace
{
namespace P = tmv::Parameters;

/** The Standalone's settings in the sandbox's home, where JUCE's Standalone keeps them. */
juce::File settingsFile (const tmvtest::Sandbox& sandbox)
{
    return sandbox.home().getChildFile (".config").getChildFile ("Tamvira 2.settings");
}

/** The settings file's values by name; empty when it does not read. */
std::unique_ptr<juce::XmlElement> readSettings (const tmvtest::Sandbox& sandbox)
{
    auto xml = juce::parseXML (settingsFile (sandbox));
    return xml != nullptr && xml->hasTagName ("PROPERTIES") ? std::move (xml) : nullptr;
}

juce::XmlElement* valueNamed (juce::XmlElement& settings, const juce::String& name)
{
    for (auto* value : settings.getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == name)
            return value;

    return nullptr;
}

/** The plug-in chunk the settings hold ("filterState"); empty when there is none. */
juce::MemoryBlock savedChunk (const tmvtest::Sandbox& sandbox)
{
    juce::MemoryBlock chunk;

    if (auto settings = readSettings (sandbox))
        if (auto* state = valueNamed (*settings, "filterState"))
            chunk.fromBase64Encoding (state->getStringAttribute ("val"));

    return chunk;
}

/** One session of the Standalone on an X server of its own, ended as asked (close, sigint,
    sigterm); with drive, the editor's pointer script drags the first source first. */
tmvtest::HostResult runStandalone (const char* end, bool drive)
{
    juce::StringArray command { TMV_TMVHOST_PATH, "--standalone", TMV_STANDALONE_PROGRAM, "--standalone-end", end };

    if (drive)
        command.add ("--editor-drive");

    return tmvtest::runProgram (tmvtest::onOwnScreen (command));
}

bool isInstalled (const char* program)
{
    return juce::File ("/usr/bin").getChildFile (program).existsAsFile();
}

/** Starts a JACK server of its own with the dummy driver, then the Standalone; once its ports
    are there, prints every port with its connections (jack_lsp -c) and ends the Standalone with
    SIGTERM, then the server. Arguments: the Standalone, the server's name. */
const char* const jackSession = R"(
export JACK_DEFAULT_SERVER="$2" JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$2" -d dummy -r 48000 -p 256 > /dev/null 2>&1 &
server=$!
if ! jack_wait -w -t 10 -s "$2" > /dev/null; then kill $server; echo "jack-server: none"; exit 0; fi
echo "jack-server: running"
"$1" &
program=$!
for i in $(seq 400); do jack_lsp -s "$2" | grep -q "^Tamvira 2:out_2$" && break; sleep 0.05; done
jack_lsp -s "$2" -c
kill -TERM $program
wait $program
echo "standalone-exit-code: $?"
kill $server
wait $server
)";

/** Starts a window manager (Openbox) on the screen and, once it manages the screen, runs the
    command in its arguments; then ends the window manager. */
const char* const underWindowManager = R"(
openbox --sm-disable > /dev/null 2>&1 &
manager=$!
for i in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.05; done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && echo "window-manager: running"
"$@"
kill $manager
wait $manager
exit 0
)";

void expectEndedAsAsked (const tmvtest::HostResult& run, const char* end)
{
    EXPECT_EQ (run.value ("standalone-window"), "found") << tmvtest::describeRun (run);
    EXPECT_EQ (run.value ("standalone-end"), end) << tmvtest::describeRun (run);
    EXPECT_EQ (run.value ("standalone-exit-code"), "0") << tmvtest::describeRun (run);
}
} // namespace

TEST (StandaloneState, IsSavedAtSigintAndSigtermAndRestoredAtTheNextStart)
{
    if (! juce::File (TMV_STANDALONE_PROGRAM).existsAsFile())
        GTEST_SKIP() << "the Standalone is not built";

    tmv::defineParameters();
    tmvtest::Sandbox sandbox;

    // A first start with no settings, ended by Ctrl+C: the default state is saved.
    const auto first = runStandalone ("sigint", false);
    expectEndedAsAsked (first, "sigint");
    const auto defaults = savedChunk (sandbox);
    ASSERT_GT (defaults.getSize(), 4u) << "no state saved at SIGINT";

    // The session's edit (the first source dragged on the stage), then SIGTERM.
    const auto second = runStandalone ("sigterm", true);
    expectEndedAsAsked (second, "sigterm");
    EXPECT_EQ (second.value ("editor-events"), "28") << tmvtest::describeRun (second);
    const auto edited = savedChunk (sandbox);
    ASSERT_GT (edited.getSize(), 4u) << "no state saved at SIGTERM";
    // The sources' value in its stored form (void by default, a scene record once edited).
    const auto sourceOf = [] (const juce::MemoryBlock& chunk) {
        juce::MemoryOutputStream stored;
        tmv::ParameterSetSerializer::writeValue (stored, tmvtest::parameterValue (chunk, P::soundSourceSetup.id));
        return stored.getMemoryBlock();
    };
    EXPECT_NE (sourceOf (edited), sourceOf (defaults))
        << "the edit was not saved: " << tmvtest::describeChunkDifference (defaults, edited);

    // The next start restores the edited state. With the window's place taken out of the
    // settings, the program writes them again when it ends, with the state it holds then.
    {
        auto settings = readSettings (sandbox);
        ASSERT_NE (settings, nullptr);
        settings->removeChildElement (valueNamed (*settings, "windowX"), true);
        settings->removeChildElement (valueNamed (*settings, "windowY"), true);
        ASSERT_TRUE (settings->writeTo (settingsFile (sandbox)));
    }
    const auto third = runStandalone ("sigterm", false);
    expectEndedAsAsked (third, "sigterm");
    auto settings = readSettings (sandbox);
    ASSERT_NE (settings, nullptr);
    EXPECT_NE (valueNamed (*settings, "windowX"), nullptr) << "the settings were not written again";
    const auto restored = savedChunk (sandbox);
    EXPECT_EQ (restored, edited) << tmvtest::describeChunkDifference (edited, restored);
}

TEST (StandaloneState, PlaysThroughAJackServerWithAlsaStillThere)
{
    juce::OwnedArray<juce::AudioIODeviceType> types;
    juce::AudioDeviceManager().createAudioDeviceTypes (types);
    juce::StringArray names;
    for (auto* type : types)
        names.add (type->getTypeName());
    EXPECT_EQ (names.indexOf ("ALSA"), 0) << names.joinIntoString (", ");
    EXPECT_TRUE (names.contains ("JACK")) << names.joinIntoString (", ");

    if (! juce::File (TMV_STANDALONE_PROGRAM).existsAsFile())
        GTEST_SKIP() << "the Standalone is not built";

    if (! isInstalled ("jackd") || ! isInstalled ("jack_lsp") || ! isInstalled ("jack_wait"))
        GTEST_SKIP() << "no JACK server installed (jackd2)";

    // The audio settings of a user who chose JACK in the Standalone's options.
    tmvtest::Sandbox sandbox;
    ASSERT_TRUE (settingsFile (sandbox).getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile (sandbox).replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"audioSetup\">\n"
        "    <DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" audioInputDeviceName=\"system\"/>\n"
        "  </VALUE>\n</PROPERTIES>\n"));

    const auto server = "tamvira-test-" + juce::String (juce::Time::currentTimeMillis());
    const auto run = tmvtest::runProgram (tmvtest::onOwnScreen ({ "/bin/sh", "-c", jackSession, "sh", TMV_STANDALONE_PROGRAM, server }));

    if (run.value ("jack-server") == "none")
        GTEST_SKIP() << "the JACK server did not start here: " << tmvtest::describeRun (run);

    EXPECT_EQ (run.value ("standalone-exit-code"), "0") << tmvtest::describeRun (run);

    // Its two inputs and outputs, connected to the server's system ports as JUCE connects them.
    for (const auto* connection : { "Tamvira 2:in_1\n   system:capture_1", "Tamvira 2:in_2\n   system:capture_2",
                                    "Tamvira 2:out_1\n   system:playback_1", "Tamvira 2:out_2\n   system:playback_2" })
        EXPECT_TRUE (run.output.contains (connection)) << connection << "\n"
                                                       << tmvtest::describeRun (run);
}

TEST (StandaloneSession, IsFoundDrivenAndClosedInsideAWindowManagersFrame)
{
    if (! juce::File (TMV_STANDALONE_PROGRAM).existsAsFile())
        GTEST_SKIP() << "the Standalone is not built";

    if (! isInstalled ("openbox") || ! isInstalled ("xprop"))
        GTEST_SKIP() << "no window manager installed (openbox, x11-utils)";

    // A window manager puts the program's window into a frame of its own: the window is then no
    // child of the screen's root, and its position is the frame's.
    tmvtest::Sandbox sandbox;
    const auto run = tmvtest::runProgram (tmvtest::onOwnScreen (
        { "/bin/sh", "-c", underWindowManager, "sh", TMV_TMVHOST_PATH, "--standalone", TMV_STANDALONE_PROGRAM,
          "--standalone-end", "close", "--editor-drive" }));
    ASSERT_EQ (run.value ("window-manager"), "running") << tmvtest::describeRun (run);
    expectEndedAsAsked (run, "close");
    EXPECT_EQ (run.value ("editor-events"), "28") << tmvtest::describeRun (run);
    EXPECT_EQ (run.value ("editor-events-off-screen"), "0") << tmvtest::describeRun (run);
}
