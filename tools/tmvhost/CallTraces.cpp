/*
 * Keeps call stacks in parallel static arrays, where one index selects a trace's frames, depth,
 * label and size. The accessors do not check their index, so callers stay below numCallTraces.
 */
#include "CallTraces.h"

#include <execinfo.h>

namespace
{
thread_local bool inside = false;

int capacity = 0;
int count = 0;
void* frames[maxCallTraces][maxCallTraceFrames];
int depths[maxCallTraces];
const char* labels[maxCallTraces];
std::size_t sizes[maxCallTraces];
} // namespace

void enableCallTraces (int maxTraces) noexcept
{
    void* warmUp[4];
    backtrace (warmUp, 4);
    capacity = maxTraces < 0 ? 0 : (maxTraces > maxCallTraces ? maxCallTraces : maxTraces);
    count = 0;
}

void recordCallTrace (const char* label, std::size_t size) noexcept
{
    // The thread-local flag keeps a hook called from within backtrace from starting a nested
    // recording; once the table is full, later calls are dropped.
    if (! inside && count < capacity)
    {
        inside = true;
        depths[count] = backtrace (frames[count], maxCallTraceFrames);
        // Only the pointer is kept, so the label must outlive the trace.
        labels[count] = label;
        sizes[count] = size;
        ++count;
        inside = false;
    }
}

bool isRecordingCallTrace() noexcept
{
    return inside;
}

int numCallTraces() noexcept
{
    return count;
}

void* const* callTraceFrames (int index, int& numFrames) noexcept
{
    numFrames = depths[index];
    return frames[index];
}

const char* callTraceLabel (int index) noexcept
{
    return labels[index];
}

std::size_t callTraceSize (int index) noexcept
{
    return sizes[index];
}
