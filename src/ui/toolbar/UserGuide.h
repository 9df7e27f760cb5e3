#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace tmv
{
/** The user guide's file name; the build puts it into each bundle's resources and beside the
    Standalone. */
constexpr const char* userGuideFileName = "Tamvira2-UserGuide.html";

/** The user guide beside the given module: Contents/Resources of a VST3 bundle, resources/ of an
    LV2 bundle, or the module's own folder (the Standalone); the first place that holds it, or
    the module's own folder when none does (so a message can still name where it belongs). */
juce::File findUserGuide (const juce::File& module);

/** The user guide of the running module as a file address. */
juce::URL userGuideAddress();

/** Opens a file in the desktop's browser without holding up the message thread, and tells once
    whether it could: a forked launch command alone says nothing, since it reports success before
    any browser was looked for. The command runs as a child process that the launch watches on
    its ticks: an exit with status 0 is a success, any other exit (no opener, no browser, a file
    the browser refused) or a command that could not start a failure; a command still running
    after settleMs has started a browser that holds it, which counts as a success. The child is
    never killed: a browser it started stays open when the launch goes. Message thread. */
class BrowserLaunch : private juce::Timer
{
public:
    /** Called once, on the message thread, with whether the file was shown. */
    using Done = std::function<void (bool shown)>;

    static constexpr int pollMs = 100;
    static constexpr int settleMs = 3000;

    /** xdg-open on the file, then the usual browsers, each tried when the one before failed (the
        framework's own choice of openers); the file goes as an argument, never through the shell's
        parsing. */
    static juce::StringArray commandFor (const juce::File& file);

    /** Starts the command and the ticks; nothing is reported before the first tick. */
    BrowserLaunch (const juce::StringArray& command, Done done);
    ~BrowserLaunch() override;

    /** One tick: reports when the command has ended, could not start, or ran for settleMs. */
    void timerCallback() override;

    bool hasReported() const noexcept { return reported; }

    /** Waits (blocking) up to timeoutMs for the command to end; true when it has. */
    bool waitForExit (int timeoutMs);

private:
    /** Whether the command has ended; its status is read the first time that is seen. */
    bool hasEnded();
    void report (bool shown);

    juce::ChildProcess process;
    bool started = false;
    bool ended = false;
    bool exitedWithSuccess = false;
    bool reported = false;
    int runningMs = 0;
    Done done;
};

/** The About box's support row: the product's name and version, and where help is. */
juce::String aboutSupportText();

/** The About box's website row: where the user guide lives. */
juce::String aboutWebsiteText();
} // namespace tmv
