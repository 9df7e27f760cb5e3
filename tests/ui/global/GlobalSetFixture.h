#pragma once

#include "stage/microphones/MicrophoneArray.h"
#include "stage/microphones/MicrophoneMixerSettings.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"
#include "support/FakeEditorContext.h"
#include "support/TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tmvtest
{
/** A global parameter set as a fresh process has it (the nine global parameters at their
    defaults), without processors, so that nothing but the panel under test writes into it. */
struct GlobalSetFixture
{
    GlobalSetFixture()
    {
        tmv::defineParameters();
        using namespace tmv::Parameters;
        for (const auto* d : { &microphoneSetup, &microphoneMixerParameters, &roomId, &seatingPlan, &globalOutputGain,
                               &globalDryWet, &uiSize, &uiZoomPixelPerM, &uiViewPosition })
            set->addParameter (*d);
    }

    /** Stores a mixer of n default channels, as the renderer does for a stored set-up. */
    void storeMixer (int n)
    {
        tmv::MicrophoneMixerSettings mixer;
        mixer.resize (n);
        set->setValue (tmv::Parameters::microphoneMixerParameters, mixer.toVar());
    }

    tmv::MicrophoneMixerSettings mixer() const
    {
        tmv::MicrophoneMixerSettings m;
        m.readFromParameters (*set);
        return m;
    }

    tmv::MicrophoneArray array() const
    {
        tmv::MicrophoneArray a;
        a.readFromParameters (*set);
        return a;
    }

    /** The stored bytes of a blob parameter, to compare before and after. */
    juce::MemoryBlock bytes (const tmv::ParameterDescriptor& d) const
    {
        const auto v = set->getValue (d);
        if (auto* block = v.getBinaryData())
            return *block;
        return juce::MemoryBlock (v.toString().toRawUTF8(), v.toString().getNumBytesAsUTF8());
    }

    /** Runs a listener's tick (as its 100 ms timer would). */
    static void tick (juce::Timer& listener) { listener.timerCallback(); }

    std::unique_ptr<tmv::ParameterSet> set = std::make_unique<tmv::ParameterSet>();
    /** The editor the panels under test are handed. */
    FakeEditorContext editor;
};

/** Counts the notifications of one id of a set. */
class IdCounter : public tmv::ParameterListener
{
public:
    IdCounter (tmv::ParameterSet& set, std::int32_t id)
    {
        addParameterId (id);
        set.getListeners().addListener (this);
    }
    ~IdCounter() override { leaveAllLists(); }
    void parametersChanged() override { ++calls; }
    int calls = 0;
};
} // namespace tmvtest
