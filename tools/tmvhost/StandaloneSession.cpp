/*
 * Runs the program as a child process and works its window from outside through an EditorDriver,
 * printing results as "key: value" lines. The steps build on each other: the window is found,
 * given time to paint, driven and photographed, and only then asked to end. Without a window those
 * steps are skipped, but the wait for the program's end and the final lines still follow.
 */
#include "StandaloneSession.h"

#include "EditorDriver.h"

#include <iostream>

#include <signal.h>

namespace
{
/** The Standalone opens its editor at the size "UI Size" holds by default. */
constexpr int editorWidth = 1350, editorHeight = 800;
constexpr int windowTimeoutMs = 20000, exitTimeoutMs = 20000;
/** A person's pace between two pointer steps, and time for the first paint. */
constexpr int stepSpacingMs = 30, settleMs = 800;

void report (const juce::String& key, const juce::String& value)
{
    // std::endl flushes each line, so what was reported stays visible if a later step stalls.
    std::cout << key << ": " << value << std::endl;
}

/** The editor fills the window's content below its title bar (and any banner above it), inside a
    border of the same width at the sides and the bottom. */
juce::Rectangle<int> editorArea (juce::Rectangle<int> window)
{
    // A window 1358 wide gives a border of (1358 - 1350) / 2 = 4, so the editor ends 4 above the
    // window's bottom. A window narrower than the editor counts as having no border.
    const auto border = juce::jmax (0, (window.getWidth() - editorWidth) / 2);
    return { window.getX() + border, window.getBottom() - border - editorHeight, editorWidth, editorHeight };
}
} // namespace

int runStandaloneSession (const HostOptions& options)
{
    juce::ChildProcess program;

    if (! program.start (juce::StringArray { options.standaloneProgram },
                         juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        std::cerr << "error: cannot start " << options.standaloneProgram << std::endl;
        return 1;
    }

    EditorDriver driver;
    juce::Rectangle<int> bounds;
    unsigned long window = 0;

    // Up to 20000 / 50 = 400 tries; the time the searches themselves take comes on top. A program
    // that ends early stops the wait at once.
    for (int waited = 0; waited < windowTimeoutMs && window == 0 && program.isRunning(); waited += 50)
    {
        juce::Thread::sleep (50);
        window = driver.findTopLevelWindow ("Tamvira 2", bounds);
    }

    report ("standalone-window", window != 0 ? "found" : "none");
    int events = 0, offScreen = 0;

    if (window != 0)
    {
        juce::Thread::sleep (settleMs);
        const auto editor = editorArea (bounds);

        if (options.editorDrive && driver.isReady())
        {
            for (const auto& step : editorPointerScript (editorWidth, editorHeight))
            {
                // Script points are relative to the editor's top left corner, the driver's are
                // screen positions.
                const auto at = editor.getPosition() + step.at;

                if (! driver.getScreenBounds().contains (at))
                {
                    ++offScreen;
                    continue;
                }

                using K = PointerStep::Kind;
                // The pointer moves first, so that a button or wheel step acts at its own point.
                // In the button step below, setButton stands before sent so that it is called even
                // after a failed move. Under X11 a wheel notch is a press and release of button 4
                // (up) or 5 (down).
                auto sent = driver.moveTo (at);

                if (step.kind == K::press || step.kind == K::release)
                    sent = driver.setButton (1, step.kind == K::press) && sent;
                else if (step.kind == K::wheelUp || step.kind == K::wheelDown)
                    sent = driver.setButton (step.kind == K::wheelUp ? 4 : 5, true)
                           && driver.setButton (step.kind == K::wheelUp ? 4 : 5, false) && sent;

                // Counts steps, not driver calls: a wheel step with its move, press and release
                // adds one.
                events += sent ? 1 : 0;
                juce::Thread::sleep (stepSpacingMs);
            }

            driver.sync();
            juce::Thread::sleep (settleMs);
        }

        if (options.editorSnapshotFile.isNotEmpty())
        {
            const auto image = driver.grab (editor);
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.editorSnapshotFile);
            // juce::FileOutputStream appends to an existing file, so an old snapshot has to go
            // first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat png;
            // clang-format off
            report ("editor-snapshot", image.isValid() && out.openedOk() && png.writeImageToStream (image, out)
                                           ? "written" : "failed");
            // clang-format on
        }

        if (options.standaloneEnd == StandaloneEnd::close)
        {
            report ("standalone-end", driver.requestClose (window) ? "close" : "none");
        }
        else
        {
            const auto pid = driver.getWindowProcess (window);
            const auto interrupt = options.standaloneEnd == StandaloneEnd::interrupt;
            // The pid must be positive: kill() takes zero and negative values as process groups,
            // zero being the host's own.
            const auto sent = pid > 0 && ::kill (pid, interrupt ? SIGINT : SIGTERM) == 0;
            report ("standalone-end", sent ? (interrupt ? "sigint" : "sigterm") : "none");
        }
    }

    const auto ended = program.waitForProcessToFinish (exitTimeoutMs);

    // readAllProcessOutput below reads until the program's output ends, so a program still running
    // would hold it up.
    if (! ended)
        program.kill();

    // The program's own output, where its JUCE logs any assertion.
    std::cerr << program.readAllProcessOutput();
    const auto exitCode = ended ? (int) program.getExitCode() : -1;
    report ("editor-events", juce::String (events));
    report ("editor-events-off-screen", juce::String (offScreen));
    report ("standalone-exit-code", ended ? juce::String (exitCode) : juce::String ("still running"));
    // The result rests on the window, an end in time and exit code 0; event counts and the
    // snapshot show only in their own lines.
    return window != 0 && ended && exitCode == 0 ? 0 : 1;
}
