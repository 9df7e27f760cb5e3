/*
 * Finds the user guide near the running module and opens a file through a shell command whose
 * outcome is polled by a timer. The constructor starts the command, timerCallback judges it, and
 * report passes the result on once. A launch destroyed before that drops its callback uncalled.
 */
#include "ui/toolbar/UserGuide.h"

#include "state/TmvGlobalSettings.h"

namespace tmv
{
juce::File findUserGuide (const juce::File& module)
{
    const auto folder = module.getParentDirectory();
    // In order of preference: for /a/b/module these are /a/Resources, /a/b/resources and /a/b.
    const juce::File places[] = { folder.getSiblingFile ("Resources").getChildFile (userGuideFileName),
                                  folder.getChildFile ("resources").getChildFile (userGuideFileName),
                                  folder.getChildFile (userGuideFileName) };

    for (const auto& place : places)
        if (place.existsAsFile())
            return place;

    // Returned although nothing is there, so that the caller can still say where the guide
    // belongs.
    return folder.getChildFile (userGuideFileName);
}

juce::URL userGuideAddress()
{
    return juce::URL (findUserGuide (juce::File::getSpecialLocation (juce::File::currentExecutableFile)));
}

juce::StringArray BrowserLaunch::commandFor (const juce::File& file)
{
    juce::StringArray openers;

    // The path is passed as the shell's argument $1 and quoted here, so spaces or quotes in it are
    // not read as shell syntax.
    for (const auto* opener : { "xdg-open", "/etc/alternatives/x-www-browser", "firefox", "mozilla", "google-chrome",
                                "chromium-browser", "opera", "konqueror" })
        openers.add (juce::String (opener) + " \"$1\"");

    // The shell ends with the status of the last opener it tried: 0 only when one succeeded.
    return { "/bin/sh", "-c", openers.joinIntoString (" || "), "sh", file.getFullPathName() };
}

BrowserLaunch::BrowserLaunch (const juce::StringArray& command, Done doneToCall)
    : done (std::move (doneToCall))
{
    started = process.start (command, 0);
    // A failed start is also reported from the timer, so the callback never runs inside the
    // constructor, before the owner holds this object.
    startTimer (pollMs);
}

BrowserLaunch::~BrowserLaunch()
{
    stopTimer();
}

void BrowserLaunch::timerCallback()
{
    if (reported)
        return;

    // A command still running after settleMs counts as shown, since an opener may be the browser
    // itself and stay open.
    if (! started)
        report (false);
    else if (hasEnded())
        report (exitedWithSuccess);
    else if ((runningMs += pollMs) >= settleMs)
        report (true);
}

bool BrowserLaunch::hasEnded()
{
    // The framework reads a child's status once: asking again after it was reaped gives 0.
    if (! ended && ! process.isRunning())
    {
        ended = true;
        exitedWithSuccess = process.getExitCode() == 0;
    }

    return ended;
}

bool BrowserLaunch::waitForExit (int timeoutMs)
{
    if (! started)
        return true;

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! hasEnded() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (2);

    return ended;
}

void BrowserLaunch::report (bool shown)
{
    // Set before the callback runs, because no member may be touched after it. Moving the callback
    // into a local keeps it alive if the launch is deleted.
    reported = true;
    stopTimer();

    // Last: the callback may delete this launch.
    if (auto callback = std::move (done))
        callback (shown);
}

juce::String aboutSupportText()
{
    return juce::String ("Tamvira 2, version ") + TmvGlobalSettings::currentVersion + ": see the user guide (?)";
}

juce::String aboutWebsiteText()
{
    return juce::String (userGuideFileName) + " beside the plug-in";
}
} // namespace tmv
