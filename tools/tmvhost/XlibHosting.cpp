#include "XlibHosting.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<int> errorsSeen { 0 };

/** Notes the error on stderr (the first few) and goes on, as a host's toolkit does. */
int noteXError (Display*, XErrorEvent* event)
{
    const auto count = ++errorsSeen;

    if (count <= 8)
        std::fprintf (stderr, "X error %d (request %d.%d) on resource 0x%lx\n", (int) event->error_code,
                      (int) event->request_code, (int) event->minor_code, (unsigned long) event->resourceid);

    return 0;
}
} // namespace

void prepareXlibForHosting()
{
    XInitThreads();
    XSetErrorHandler (noteXError);
}
