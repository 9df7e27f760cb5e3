/*
 * Wraps an unnamed POSIX semaphore that starts at zero.
 */
#include "audio/path/WakeUpSignal.h"

#include <cerrno>

namespace tmv
{
WakeUpSignal::WakeUpSignal() noexcept
{
    sem_init (&semaphore, 0, 0);
}

WakeUpSignal::~WakeUpSignal()
{
    sem_destroy (&semaphore);
}

void WakeUpSignal::post() noexcept
{
    sem_post (&semaphore);
}

void WakeUpSignal::wait() noexcept
{
    // A signal handler can interrupt the wait; retrying avoids returning without a post.
    while (sem_wait (&semaphore) != 0 && errno == EINTR)
    {
    }
}
} // namespace tmv
