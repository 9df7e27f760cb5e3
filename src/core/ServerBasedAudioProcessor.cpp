#include "core/ServerBasedAudioProcessor.h"

#include "core/PluginInstanceDatabase.h"
#include "core/TmvGlobalProcessor.h"

namespace tmv
{
ServerBasedAudioProcessor::ServerBasedAudioProcessor() = default;

ServerBasedAudioProcessor::~ServerBasedAudioProcessor()
{
    if (globalProcessor != nullptr)
    {
        leavePluginInstanceDatabase (&getPluginInstance());
        globalProcessor = nullptr;
    }
}

void ServerBasedAudioProcessor::joinEnsemble()
{
    if (globalProcessor != nullptr)
        return;

    if (auto* db = joinPluginInstanceDatabase (&getPluginInstance()))
        globalProcessor = db->getGlobalProcessor();
}

void ServerBasedAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::MemoryOutputStream output (destData, false);
    writeInstanceState (output);

    if (globalProcessor != nullptr)
        globalProcessor->writeState (output);
}

void ServerBasedAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Applied before the first block when the path is prepared and has not played yet; taken
    // after the database lock is released (it takes the message manager's lock).
    if (applyChunk (data, sizeInBytes))
        getSignalPath().applyCurrentState();
}

bool ServerBasedAudioProcessor::applyChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 4)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (data);

    if ((std::int32_t) juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return false;

    // Held around both parts and taken before either set's write lock: a restored position index
    // re-sorts the instance list from inside the notification, under the set's write lock.
    const juce::ScopedLock databaseLock (PluginInstanceDatabase::getLock());

    const auto* instanceBytes = bytes + 4;
    const auto instanceSize = (std::size_t) sizeInBytes - 4;
    const auto instancePart = ParameterSetSerializer::parse (instanceBytes, instanceSize);

    if (! instancePart.complete)
        return false;

    // The global part runs to the end of the chunk.
    const auto* globalBytes = instanceBytes + instancePart.bytesUsed;
    const auto globalSize = instanceSize - instancePart.bytesUsed;

    if (globalProcessor != nullptr && ! ParameterSetSerializer::parse (globalBytes, globalSize).complete)
        return false;

    {
        const juce::ScopedWriteLock sl (stateSet->getLock());
        stateSet->getSerializer().apply (instancePart, ParameterReadMode::state);
    }

    if (globalProcessor != nullptr)
        globalProcessor->readState (globalBytes, globalSize);

    return true;
}
} // namespace tmv
