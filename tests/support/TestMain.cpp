#include "support/TestSupport.h"

#include "WindowManagerAtoms.h"
#include "XlibHosting.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
juce::File makePrivateHome()
{
    // Settings, presets and documents of the code under test must never touch the real user's
    // folders: every test process gets its own HOME and XDG tree under the system temp folder.
    const char* base = std::getenv ("TMPDIR");
    juce::File root (base != nullptr && *base != 0 ? juce::String (base) : juce::String ("/tmp"));
    auto home = root.getChildFile ("tamvira-test-home-" + juce::String (juce::Time::getCurrentTime().toMilliseconds())
                                   + "-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)));
    home.createDirectory();
    home.getChildFile (".config").createDirectory();
    home.getChildFile ("Documents").createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_DOCUMENTS_DIR");
    return home;
}

juce::File& homeSlot()
{
    static juce::File home;
    return home;
}
} // namespace

namespace tmvtest
{
juce::File testHome() { return homeSlot(); }

bool pumpMessagesUntil (std::function<bool()> predicate, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! predicate())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return predicate();
        runDispatchLoopFor (5);
    }
    return true;
}

void pumpMessages (int milliseconds)
{
    runDispatchLoopFor (milliseconds);
}

void drainMessageQueue()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace tmvtest

#if defined(__SANITIZE_ADDRESS__)
// The process keeps one X connection of its own open for its whole life (ensureWindowManagerAtoms:
// the server keeps interned atoms only while a client stays connected) and never closes it. The
// X libraries are built without frame pointers, so their stacks end inside them: allocations made
// in libX11 and libxcb are suppressed by library, every other leak still fails the run.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\nleak:libxcb.so\n";
}
#endif

int main (int argc, char** argv)
{
    homeSlot() = makePrivateHome();
    ::testing::InitGoogleTest (&argc, argv);

    if (std::getenv ("DISPLAY") != nullptr)
    {
        prepareXlibForHosting();
        ensureWindowManagerAtoms();
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        result = RUN_ALL_TESTS();
    }
    homeSlot().deleteRecursively();
    return result;
}
