#include "support/TestSupport.h"

#include "ui/toolbar/UserGuide.h"

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
struct GuideRow
{
    const char* module;    // below the test folder
    const char* guide;     // where the build put the guide, or null
    const char* expected;  // what is found
};

TEST (UserGuide, FoundInTheResourcesOfEachBundleAndBesideTheStandalone)
{
    const GuideRow rows[] = {
        { "Tamvira 2.vst3/Contents/x86_64-linux/Tamvira 2.so", "Tamvira 2.vst3/Contents/Resources",
          "Tamvira 2.vst3/Contents/Resources" },
        { "Tamvira 2.lv2/Tamvira 2.so", "Tamvira 2.lv2/resources", "Tamvira 2.lv2/resources" },
        { "Standalone/Tamvira 2", "Standalone", "Standalone" },
        { "Lonely/Tamvira 2", nullptr, "Lonely" },
    };
    const auto root = tmvtest::testHome().getChildFile ("guide-test");

    for (const auto& row : rows)
    {
        root.deleteRecursively();

        if (row.guide != nullptr)
        {
            ASSERT_TRUE (root.getChildFile (row.guide).createDirectory());
            ASSERT_TRUE (root.getChildFile (row.guide).getChildFile (userGuideFileName).replaceWithText ("<html/>"));
        }

        EXPECT_EQ (findUserGuide (root.getChildFile (row.module)),
                   root.getChildFile (row.expected).getChildFile (userGuideFileName))
            << row.module;
    }

    root.deleteRecursively();
}
struct LaunchRow
{
    const char* script;  // run by /bin/sh -c
    int ticks;           // ticks after the command has ended (or without waiting, when it runs on)
    bool waitForExit;
    bool reported, shown;
};

TEST (UserGuide, ABrowserLaunchReportsOnItsTicksWhetherTheGuideWasShown)
{
    const LaunchRow rows[] = {
        { "exit 0", 1, true, true, true },                                         // the opener found a browser
        { "exit 3", 1, true, true, false },                                        // xdg-open: no way to open it
        { "exit 127", 1, true, true, false },                                      // no opener at all
        { "sleep 1", BrowserLaunch::settleMs / BrowserLaunch::pollMs - 1, false, false, false },
        { "sleep 1", BrowserLaunch::settleMs / BrowserLaunch::pollMs, false, true, true }, // a browser holds it
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.script);
        int calls = 0;
        bool shown = false;
        BrowserLaunch launch ({ "/bin/sh", "-c", row.script }, [&] (bool wasShown) { ++calls; shown = wasShown; });

        if (row.waitForExit)
            ASSERT_TRUE (launch.waitForExit (10000));

        for (int i = 0; i < row.ticks; ++i)
            launch.timerCallback();

        EXPECT_EQ (launch.hasReported(), row.reported);
        EXPECT_EQ (calls, row.reported ? 1 : 0);
        EXPECT_EQ (shown, row.shown);

        // Reported once only, however many ticks follow.
        for (int i = 0; i < BrowserLaunch::settleMs / BrowserLaunch::pollMs && row.reported; ++i)
            launch.timerCallback();

        EXPECT_EQ (calls, row.reported ? 1 : 0);
    }
}

TEST (UserGuide, TheLaunchCommandTriesTheOpenersInTurnWithTheFileAsItsArgument)
{
    const juce::File guide ("/opt/Tamvira 2/it's \"here\"/Tamvira2-UserGuide.html");
    const auto command = BrowserLaunch::commandFor (guide);
    ASSERT_EQ (command.size(), 5);
    EXPECT_EQ (command[0], "/bin/sh");
    EXPECT_EQ (command[1], "-c");
    EXPECT_TRUE (command[2].startsWith ("xdg-open \"$1\" || /etc/alternatives/x-www-browser \"$1\" || firefox \"$1\""));
    EXPECT_EQ (command[3], "sh");
    EXPECT_EQ (command[4], guide.getFullPathName());

    // The script hands the path on unchanged, quotes and spaces included.
    juce::ChildProcess shell;
    ASSERT_TRUE (shell.start ({ "/bin/sh", "-c", "printf %s \"$1\"", "sh", guide.getFullPathName() }));
    EXPECT_EQ (shell.readAllProcessOutput(), guide.getFullPathName());
}
} // namespace
