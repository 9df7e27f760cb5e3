// Feeds arbitrary bytes to a processor as its state chunk. Invariants checked per input:
// nothing crashes or reads outside the input (AddressSanitizer), a chunk is applied only when
// both its parts are well formed, and whatever the processor holds afterwards is written back
// as a chunk that reads again, unchanged.

#include "core/TmvAudioProcessor.h"
#include "state/ParameterSetSerializer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
struct FuzzEnvironment
{
    FuzzEnvironment()
    {
        // Settings and documents of the processor go to a private folder, never the user's.
        auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("tamvira-fuzz-home-" + juce::String (juce::Time::currentTimeMillis()));
        home.getChildFile (".config").createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents").getFullPathName().toRawUTF8(), 1);

        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        processor = tmv::createTmvAudioProcessor();
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<juce::AudioProcessor> processor;
};

FuzzEnvironment& environment()
{
    static auto* env = new FuzzEnvironment(); // lives to the end of the process
    return *env;
}

juce::MemoryBlock stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

bool wellFormed (const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || std::memcmp (data, "\x67\x20\x59\x38", 4) != 0)
        return false;

    const auto instance = tmv::ParameterSetSerializer::parse (data + 4, size - 4);
    return instance.complete
           && tmv::ParameterSetSerializer::parse (data + 4 + instance.bytesUsed, size - 4 - instance.bytesUsed).complete;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto& p = *environment().processor;
    const auto before = stateOf (p);

    p.setStateInformation (data, (int) size);
    const auto after = stateOf (p);

    if (! wellFormed (data, size) && before != after)
        std::abort(); // a damaged chunk changed something

    // What we hold must survive its own round trip byte for byte.
    if (! wellFormed (static_cast<const std::uint8_t*> (after.getData()), after.getSize()))
        std::abort();

    p.setStateInformation (after.getData(), (int) after.getSize());

    if (stateOf (p) != after)
        std::abort();

    return 0;
}
