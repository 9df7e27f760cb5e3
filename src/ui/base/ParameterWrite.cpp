/*
 * Stores an editor's parameter value and reports it outward in a fixed order: store under the
 * set's lock, notify the id's listeners, then mark the host project modified if the edit is
 * finished and belongs to the project.
 */
#include "ui/base/ParameterWrite.h"

#include "core/PluginInstanceDatabase.h"
#include "core/TmvGlobalProcessor.h"
#include "state/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tmv
{
bool isProjectEdit (std::int32_t id) noexcept
{
    return id != fourCharCode ("UiSz") && id != fourCharCode ("UiZo") && id != fourCharCode ("UiVP");
}

void markHostProjectModified (ParameterSet& set)
{
    auto* database = getPluginInstanceDatabase();

    if (database == nullptr)
        return;

    juce::Array<juce::AudioProcessor*> processors;
    {
        const juce::ScopedLock sl (PluginInstanceDatabase::getLock());
        auto* global = database->getGlobalProcessor();
        // An instance set matches by address and yields its own processor; the global set matches
        // none of them, so this flag takes in every instance.
        const auto everyone = global != nullptr && &global->getGlobalParameters() == &set;

        for (int i = 0; i < database->getNumInstances(); ++i)
            if (auto* instance = database->getInstance (i))
                if (everyone || &instance->getParameterSet() == &set)
                    processors.add (&instance->getProcessor());
    }

    // Outside the database lock: the wrappers' listeners may call back into the processor.
    const auto details = juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true);

    for (auto* processor : processors)
        processor->updateHostDisplay (details);
}

void writeParameter (ParameterSet& set, std::int32_t id, const juce::var& value, EditEnd end)
{
    {
        const ScopedParameterWrite write (set.getLock());
        set.storeValue (id, value);
    }

    // The write lock is released by the scope above, so listeners run without this call holding
    // it.
    set.getListeners().notifyParameter (id);

    if (end == EditEnd::finished && isProjectEdit (id))
        markHostProjectModified (set);
}
} // namespace tmv
