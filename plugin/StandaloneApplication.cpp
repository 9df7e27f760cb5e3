// The Standalone program: JUCE's Standalone window and settings file, with the plug-in's state
// saved at every orderly end of the program. JUCE's own application saved it only from the
// window's close button and a quit asked for by the desktop: Ctrl+C (SIGINT) made it quit without
// saving, and SIGTERM or SIGHUP (a logout, a service manager, a closed terminal) ended the process
// at once, losing the session's edits.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <csignal>
 #include <fcntl.h>
 #include <poll.h>
 #include <unistd.h>
#endif

namespace tmv
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
/** Turns SIGINT, SIGTERM and SIGHUP into a call on the message thread. The handler only writes
    one byte to a pipe (async-signal-safe); the message loop watches the pipe's other end. A
    signal the program was started to ignore (nohup) stays ignored. Message thread. */
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onSignal) : callback (std::move (onSignal))
    {
        if (::pipe (fds) != 0)
        {
            fds[0] = fds[1] = -1;
            return;
        }

        for (auto fd : fds)
        {
            ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
            ::fcntl (fd, F_SETFD, FD_CLOEXEC);
        }

        writeEnd = fds[1];
        juce::LinuxEventLoop::registerFdCallback (fds[0], [this] (int fd) { drainAndCall (fd); }, POLLIN);

        for (auto signal : handled)
        {
            struct sigaction previous {};
            ::sigaction (signal, nullptr, &previous);

            if (previous.sa_handler == SIG_IGN)
                continue;

            struct sigaction action {};
            action.sa_handler = &QuitSignals::handle;
            sigemptyset (&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction (signal, &action, nullptr);
        }
    }

    ~QuitSignals()
    {
        if (fds[0] < 0)
            return;

        // A signal from now on ends the program as it would without this object.
        for (auto signal : handled)
        {
            struct sigaction current {};
            ::sigaction (signal, nullptr, &current);

            if (current.sa_handler == &QuitSignals::handle)
                ::signal (signal, SIG_DFL);
        }

        writeEnd = -1;
        juce::LinuxEventLoop::unregisterFdCallback (fds[0]);
        ::close (fds[0]);
        ::close (fds[1]);
    }

private:
    static void handle (int signal)
    {
        const auto savedErrno = errno;
        const auto byte = (char) signal;

        if (writeEnd >= 0)
        {
            [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1);
        }

        errno = savedErrno;
    }

    void drainAndCall (int fd)
    {
        char bytes[16];

        while (::read (fd, bytes, sizeof (bytes)) > 0)
        {
        }

        callback();
    }

    static constexpr int handled[] = { SIGINT, SIGTERM, SIGHUP };
    static inline volatile std::sig_atomic_t writeEnd = -1;
    int fds[2] { -1, -1 };
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};
#endif

/** JUCE's Standalone application (window, settings in "~/.config/Tamvira 2.settings"), whose
    shutdown saves the plug-in's state whichever way the program ends: a signal asks it to quit as
    the desktop would. */
class StandaloneApplication : public juce::JUCEApplication
{
public:
    StandaloneApplication()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#endif
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // First: a signal while the window and the audio device start is handled once they run.
#if JUCE_LINUX || JUCE_BSD
        quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });
#endif

        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false);
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        // Every way out passes here (close button, desktop, signal, quit()), so the state is
        // saved here too; saving it twice writes the same value. A second signal meanwhile only
        // writes to the pipe.
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        mainWindow = nullptr;
        appProperties.saveIfNeeded();

#if JUCE_LINUX || JUCE_BSD
        quitSignals.reset();
#endif
    }

    void systemRequestedQuit() override
    {
        // Open menus and alerts are asynchronous: they close first, then the program quits.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
#if JUCE_LINUX || JUCE_BSD
    std::unique_ptr<QuitSignals> quitSignals;
#endif
};
} // namespace
} // namespace tmv

START_JUCE_APPLICATION (tmv::StandaloneApplication)
