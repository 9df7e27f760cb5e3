#pragma once

#include "core/AudioProcessorAdapter.h"
#include "core/GlobalPluginProcessor.h"

namespace tmv
{
/** An instance that belongs to the process-wide ensemble: its state chunk carries the global
    processor's part after its own. */
class ServerBasedAudioProcessor : public AudioProcessorAdapter
{
public:
    ServerBasedAudioProcessor();
    ~ServerBasedAudioProcessor() override;

    /** Magic, instance set, global set. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** A chunk is applied only as a whole: the magic must match and both parts must be
        undamaged, otherwise no parameter, instance or global, changes and nobody is told.
        The global part is skipped when it equals the one applied last. Never throws. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Null until the instance has joined the ensemble and again after it has left. */
    GlobalPluginProcessor* getGlobalProcessor() const noexcept { return globalProcessor; }

protected:
    /** Joins the process-wide database; called once by the most derived constructor. */
    void joinEnsemble();

private:
    /** Checks and applies the chunk as a whole; false when nothing was applied. */
    bool applyChunk (const void* data, int sizeInBytes);

    GlobalPluginProcessor* globalProcessor = nullptr;
};
} // namespace tmv
