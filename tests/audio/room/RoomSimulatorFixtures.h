#pragma once

#include "stage/microphones/MicrophoneMixerSettings.h"
#include "stage/render/RenderFrame.h"
#include "stage/render/RoomSimulatorRouting.h"
#include "stage/rooms/TmvRoom.h"
#include "state/ParameterSet.h"
#include "state/ParameterTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tmvtest
{
/** One speaker-to-capsule path of a hand-made frame: the capsule's input weights and the direct
    sound's geometry. */
struct PathLayout
{
    float left = 1.0f;       // capsule weight of the left input
    float right = 0.0f;      // capsule weight of the right input
    float distance = 3.43f;  // m
    float cosMic = 1.0f;     // 1: the capsule faces the speaker
    float polar = 0.0f;      // 0 omni, 0.5 cardioid
};

/** Switches and structure of a hand-made frame. */
struct FrameLayout
{
    std::vector<PathLayout> paths;
    bool directOn = true;
    bool positioningOn = true;
    bool reflectionsOn = true;
    bool airAbsorptionOff = false; // off, the input reaches the paths delayed by exactly 192 samples
    std::int32_t room = tmv::fourCharCode ("FrFi");
};

/** A frame of one omnidirectional speaker (weights (1, 1)) and one capsule per path, each path
    holding only its direct sound. */
inline std::unique_ptr<tmv::RenderFrame> makeFrame (const FrameLayout& layout)
{
    tmv::RoomSimulatorRouting routing;
    routing.getSourceWeights().add ({ 1.0f, 1.0f });
    for (const auto& p : layout.paths)
        routing.getCapsuleWeights().add ({ p.left, p.right });
    routing.buildEntries();

    auto frame = std::make_unique<tmv::RenderFrame>();
    frame->copyRouting (routing);
    tmv::RoomSimulatorSetup setup;
    setup.setDirectOn (layout.directOn);
    setup.setPositioningOn (layout.positioningOn);
    setup.setReflectionsOn (layout.reflectionsOn);
    frame->setRoomSimulatorSetup (setup);
    tmv::AirAbsorptionSetting airAbsorption;
    airAbsorption.setOff (layout.airAbsorptionOff);
    frame->setAirAbsorption (airAbsorption);
    frame->setRoom (&tmv::getRoom (layout.room));

    for (const auto& p : layout.paths)
    {
        auto path = std::make_unique<tmv::SourceCapsulePath>();
        path->speaker.directivity = 0.0f;
        path->capsule.setPolarPattern (p.polar);
        tmv::ImageSourceReflection direct;
        direct.distance = p.distance;
        direct.cosSrc = 1.0f;
        direct.cosMic = p.cosMic;
        direct.order = 0;
        path->reflections.add (direct);
        frame->addPath (std::move (path));
    }

    return frame;
}

/** Instance and global sets holding the parameters the room simulator reads. */
struct RoomParameterSets
{
    RoomParameterSets()
    {
        tmv::defineParameters();
        for (const auto* d : { &tmv::Parameters::directSignalLevel, &tmv::Parameters::earlyReflectionsLevel,
                               &tmv::Parameters::roomSimulatorSetup, &tmv::Parameters::roomSimulatorRouting,
                               &tmv::Parameters::soundSourceSetup, &tmv::Parameters::airAbsorption,
                               &tmv::Parameters::removeTransients })
            instance.addParameter (*d);
        for (const auto* d : { &tmv::Parameters::microphoneMixerParameters, &tmv::Parameters::globalDryWet })
            global.addParameter (*d);
    }

    /** Pans mixer channel i to pans[i] (0 left, 1 right), levels 0 dB, and notifies. */
    void setPans (std::initializer_list<float> pans)
    {
        tmv::MicrophoneMixerSettings settings;
        settings.resize ((int) pans.size());
        int i = 0;
        for (float p : pans)
            settings.setPan (i++, p);
        settings.writeToParameters (global);
    }

    tmv::ParameterSet instance;
    tmv::ParameterSet global;
};

/** Index of the sample of largest magnitude. */
inline int peakIndex (const std::vector<float>& x)
{
    int best = 0;
    for (int i = 1; i < (int) x.size(); ++i)
        if (std::abs (x[(size_t) i]) > std::abs (x[(size_t) best]))
            best = i;
    return best;
}

/** 10^0.15, the pan law's gain at either side, in double precision. */
inline double sideGain() { return std::pow (10.0, 0.15); }
} // namespace tmvtest
