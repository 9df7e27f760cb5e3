#include "support/BlockingFifo.h"

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tmvtest
{
namespace
{
bool isFifo (const std::string& path)
{
    struct stat info {};
    return ::lstat (path.c_str(), &info) == 0 && S_ISFIFO (info.st_mode);
}
} // namespace

BlockingFifo::BlockingFifo (const juce::File& fifoFile, int releaseAfterMs)
    : file (fifoFile), path (fifoFile.getFullPathName().toStdString())
{
    made = ::mkfifo (path.c_str(), 0600) == 0;
    watchdog = std::thread ([this, releaseAfterMs] { releaseBlockedReaders (releaseAfterMs); });
}

BlockingFifo::~BlockingFifo()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }
    wake.notify_all();
    watchdog.join();

    if (isFifo (path))
        ::unlink (path.c_str());
}

void BlockingFifo::releaseBlockedReaders (int afterMs)
{
    std::unique_lock<std::mutex> lock (mutex);

    if (wake.wait_for (lock, std::chrono::milliseconds (afterMs), [this] { return stopping; }))
        return;

    // Opening a FIFO for writing succeeds only while a reader waits in its open or read; each
    // open of it waits for a writer of its own.
    while (! stopping)
    {
        const int writer = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

        if (writer >= 0)
        {
            struct stat info {};

            if (::fstat (writer, &info) == 0 && S_ISFIFO (info.st_mode))
                released = true;

            ::close (writer);
        }

        wake.wait_for (lock, std::chrono::milliseconds (10), [this] { return stopping; });
    }
}
} // namespace tmvtest
