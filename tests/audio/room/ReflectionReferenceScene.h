#pragma once

#include "audio/reflections/SharedReflectionTables.h"
#include "audio/room/RoomSimulatorFixtures.h"
#include "audio/room/RoomSimulatorSignalPath.h"
#include "stage/render/RenderFrame.h"
#include "stage/render/RoomSimulatorRouting.h"
#include "stage/rooms/TmvRooms.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace tmvtest
{
/** A fixed scene rendered through a room simulator's whole signal path (air absorption, input
    router, early reflections, direct sound, mixer), seeded so that it renders the same on every
    run. The reference data beside the test (ReflectionReferenceData.inc) were rendered by
    tools/reflectionref from this scene; the test renders it again and compares. */
namespace reflectionref
{
constexpr int blockSize = 512;
constexpr int blocks = 16;
constexpr int stride = 16;          // every 16th sample of each channel is kept
constexpr int movesAt[] = { 4, 10 }; // blocks before which the source has moved
constexpr std::int32_t rates[] = { 48000, 96000 };

/** Input weights (left, right) of a capsule, and its pan in the mixer (0 left, 1 right). */
struct CapsuleLayout
{
    float left, right, pan;
};

// Left and right input to one capsule each.
constexpr CapsuleLayout pairCapsules[] = { { 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 1.0f } };
// Each input to two capsules, their mix to two more.
// clang-format off
constexpr CapsuleLayout sixCapsules[] = { { 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 0.25f },
                                          { 0.0f, 1.0f, 0.75f }, { 0.5f, 0.5f, 0.4f }, { 0.5f, 0.5f, 0.6f } };
// clang-format on
// A tree of three: half of each input to the middle capsule, mixes at a quarter and an eighth.
// clang-format off
constexpr CapsuleLayout treeCapsules[] = { { 1.0f, 0.0f, 0.0f }, { 0.5f, 0.0f, 0.5f }, { 0.0f, 0.5f, 0.5f },
                                           { 0.0f, 1.0f, 1.0f }, { 0.25f, 0.25f, 0.3f }, { 0.125f, 0.125f, 0.7f } };
// clang-format on

struct Variant
{
    const char* name;
    bool morph;
    bool removeTransients;
    bool directOn; // off: the reflections alone, so the comparison is relative to their own peak
    const CapsuleLayout* capsules;
    int numCapsules;
    bool directMoves = false; // the direct sound moves too: air absorption's kernel and the direct delays glide
};

constexpr Variant variants[] = { { "morphing, with direct sound", true, false, true, pairCapsules, 2 },
                                 { "sequential, without transients, reflections only", false, true, false, pairCapsules, 2 },
                                 { "morphing, six capsules, reflections only", true, false, false, sixCapsules, 6 },
                                 { "morphing, tree, reflections only", true, false, false, treeCapsules, 6 },
                                 { "morphing, direct sound moving", true, false, true, pairCapsules, 2, true } };

/** One path per capsule of the variant (inputs weighted as its layout says) in Concert Hall A,
    each with its direct sound and three images; the images (and the direct sound, when the variant
    moves it) lie shift m further away after a move. */
inline std::unique_ptr<tmv::RenderFrame> makeFrame (const Variant& variant, float shift)
{
    using namespace tmv;
    RoomSimulatorRouting routing;
    routing.getSourceWeights().add ({ 1.0f, 1.0f });
    for (int p = 0; p < variant.numCapsules; ++p)
        routing.getCapsuleWeights().add ({ variant.capsules[p].left, variant.capsules[p].right });
    routing.buildEntries();

    auto frame = std::make_unique<RenderFrame>();
    frame->copyRouting (routing);
    RoomSimulatorSetup setup;
    setup.setDirectOn (variant.directOn);
    setup.setPositioningOn (true);
    setup.setReflectionsOn (true);
    frame->setRoomSimulatorSetup (setup);
    frame->setRoom (&getRoom (fourCharCode ("CoHA")));
    frame->setErMorphing (variant.morph);
    frame->setRemoveTransients (variant.removeTransients);

    for (int p = 0; p < variant.numCapsules; ++p)
    {
        auto path = std::make_unique<SourceCapsulePath>();
        path->speaker.directivity = 0.0f;
        // clang-format off
        struct Image { float distance; int order, s1, s2; };
        // clang-format on
        const auto q = p < 2 ? (float) p : 0.3f * (float) p;
        // clang-format off
        const Image images[] = { { 3.0f + q, 0, 0, 0 }, { 8.0f + q, 1, 1, 0 },
                                 { 12.0f, 1, 2, 0 }, { 17.0f - q, 2, 1, 2 } };
        // clang-format on
        for (const auto& image : images)
        {
            ImageSourceReflection r;
            r.distance = image.distance + (image.order > 0 || variant.directMoves ? shift : 0.0f);
            r.order = image.order;
            r.surfaces[0] = image.s1;
            r.surfaces[1] = image.s2;
            path->reflections.add (r);
        }
        frame->addPath (std::move (path));
    }
    return frame;
}

/** The scene at a rate, block by block: a room simulator's signal path (with the ensemble's
    shared tables and work sets when given), its seeded input and the kept samples of both
    channels (channel 0's, then channel 1's of each block). Message thread. */
class SceneRender
{
public:
    SceneRender (const Variant& sceneVariant, std::int32_t rate, std::shared_ptr<tmv::SharedReflectionTables> tables = nullptr)
        : variant (sceneVariant),
          path (sets.instance, sets.global)
    {
        using namespace tmv;
        MicrophoneMixerSettings settings;
        settings.resize (variant.numCapsules);
        for (int p = 0; p < variant.numCapsules; ++p)
            settings.setPan (p, variant.capsules[p].pan);
        settings.writeToParameters (sets.global);

        if (tables != nullptr)
            path.getReflections().setSharedTables (std::move (tables));
        path.prepare (PlaybackConfiguration (rate, 2, 2, blockSize));
        moves.push_back (makeFrame (variant, 0.0f));
        path.rebuildFromFrame (*moves.back());

        auto& reflections = path.getReflections();
        for (int i = 0; i < reflections.getNumRenderers(); ++i)
        {
            auto& convolver = reflections.getRenderer (i)->getProcessor (0)->getConvolver();
            convolver.getTable().setSeed (31 + i);
            convolver.setStaggerSeed (31 + i);
        }
        path.reset();
    }

    /** Renders block b (0 .. blocks - 1, in order) and keeps its samples. */
    void renderBlock (int b)
    {
        for (const auto at : movesAt)
        {
            if (b == at)
            {
                moves.push_back (makeFrame (variant, 0.7f * (float) moves.size()));
                path.updateFromFrame (*moves.back());
            }
        }

        for (int i = 0; i < blockSize; ++i)
        {
            // Noise with a sharp attack every 2000 samples, the same in both channels but for a sign.
            const auto x = (random.nextFloat() - 0.5f) * (((b * blockSize + i) % 2000) < 40 ? 1.0f : 0.05f);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, -0.5f * x);
        }
        path.process (buffer, buffer, blockSize);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; i += stride)
                kept.push_back (buffer.getSample (c, i));
    }

    tmv::RoomSimulatorSignalPath& getPath() noexcept { return path; }

    std::vector<float> kept;

private:
    const Variant& variant;
    RoomParameterSets sets;
    tmv::RoomSimulatorSignalPath path;
    std::vector<std::unique_ptr<tmv::RenderFrame>> moves;
    juce::Random random { 2024 };
    juce::AudioBuffer<float> buffer { 2, blockSize };
};

/** The scene at a rate, rendered alone: the kept samples. Message thread. */
inline std::vector<float> render (const Variant& variant, std::int32_t rate)
{
    SceneRender scene (variant, rate);
    for (int b = 0; b < blocks; ++b)
        scene.renderBlock (b);
    return scene.kept;
}
} // namespace reflectionref
} // namespace tmvtest
