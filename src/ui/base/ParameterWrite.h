#pragma once

#include "state/ParameterSet.h"

#include <cstdint>

namespace tmv
{
/** How a write of the editor ends: a drag writes every step as continuing and its last one as
    finished, so the host hears of one edit per drag. */
enum class EditEnd
{
    finished,
    continuing
};

/** Every editor write of a parameter: the set's write lock for the store only, then the id's
    listeners, on the message thread. A finished user edit then marks the host's project modified
    (updateHostDisplay with non-parameter state changed): for an instance set its processor, for
    the global set every processor of the process. Never for the editor's own values 'UiSz',
    'UiZo' and 'UiVP'. This is also where a host gesture would go if a parameter were published. */
void writeParameter (ParameterSet& set, std::int32_t id, const juce::var& value, EditEnd end = EditEnd::finished);

/** Whether a write of the id counts as a user edit of the project (everything but the editor's
    size, zoom and view position). */
bool isProjectEdit (std::int32_t id) noexcept;

/** Tells the host of every processor that owns the set (one instance's set, or the global set:
    all) that the project changed. Message thread. */
void markHostProjectModified (ParameterSet& set);
} // namespace tmv
