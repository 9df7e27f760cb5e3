/*
 * Checks how the frame manager hands new render frames to its listener, and when it silences the
 * listener first. At each tick the manager takes what the source offers and asks the listener
 * whether the newest frame needs a rebuild. If not, the frame is applied in place; if so, it stays
 * pending until the listener is muted or the wait has run out. The rig drives the ticks by hand,
 * and the listener logs its calls, so each test compares an exact sequence.
 */
#include "audio/room/RenderFrameManager.h"
#include "RoomSimulatorFixtures.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace tmv;

namespace
{
/** A room simulator stand-in whose fades never end on their own (no blocks are processed):
    only muteNow silences it. */
class RecordingListener final : public RenderListener
{
public:
    // Without a frame in force there is nothing to update, so the first frame needs a rebuild;
    // after that only a change of structure does.
    bool frameNeedsRebuild (const RenderFrame& n, const RenderFrame* c) override
    {
        return c == nullptr || ! n.hasSameStructure (*c);
    }
    // A mute request is only logged and leaves the flag as it was, like a fade that has begun but
    // not ended. Unmuting clears the flag at once.
    void setMuted (bool m) override
    {
        log.push_back (m ? "mute" : "unmute");
        if (! m)
            muted = false;
    }
    void muteNow() override
    {
        log.push_back ("muteNow");
        muted = true;
    }
    bool isMuted() override { return muted; }
    void rebuildFromFrame (const RenderFrame& f) override
    {
        log.push_back ("rebuild");
        // The address is kept for comparison only and is not dereferenced, since the manager may
        // have dropped the frame by then.
        applied.push_back (&f);
    }
    void updateFromFrame (const RenderFrame& f) override
    {
        log.push_back ("update");
        applied.push_back (&f);
    }

    // Starting muted lets the first frame be rebuilt at once, without a mute call in the log.
    bool muted = true;
    std::vector<std::string> log;
    std::vector<const RenderFrame*> applied;
};

struct ManagerRig
{
    // The timer is stopped so that ticks come only from the tests' own calls and wait counts stay
    // predictable.
    ManagerRig() : manager ([this] { return take(); }, listener) { manager.stopTimer(); }

    std::unique_ptr<RenderFrame> take()
    {
        // Null tells the manager that no new frame has arrived.
        if (queue.empty())
            return nullptr;
        auto f = std::move (queue.front());
        queue.pop_front();
        return f;
    }

    // Ownership passes to the queue and later to the manager; the returned address serves the
    // tests to recognise the frame.
    const RenderFrame* offer (std::unique_ptr<RenderFrame> f)
    {
        auto* raw = f.get();
        queue.push_back (std::move (f));
        return raw;
    }

    // The queue and the listener are declared before the manager that uses them, so they are built
    // before it and destroyed after it.
    std::deque<std::unique_ptr<RenderFrame>> queue;
    RecordingListener listener;
    RenderFrameManager manager;
};

// A different distance keeps the structure, while switching the reflections off changes it, so the
// two arguments choose between an update and a rebuild.
tmvtest::FrameLayout twoPaths (float distance, bool reflections = true)
{
    tmvtest::FrameLayout layout;
    layout.paths = { { 1.0f, 0.0f, distance }, { 0.0f, 1.0f, distance + 1.0f } };
    layout.reflectionsOn = reflections;
    return layout;
}
} // namespace

TEST (RenderFrameManager, FirstFrameRebuildsAtTheTickItIsTaken)
{
    ManagerRig rig;
    rig.manager.timerCallback();
    EXPECT_TRUE (rig.listener.log.empty()) << "nothing to apply";

    const auto* first = rig.offer (tmvtest::makeFrame (twoPaths (3.0f)));
    rig.manager.timerCallback();
    EXPECT_EQ (rig.listener.log, (std::vector<std::string> { "rebuild", "unmute" }));
    EXPECT_EQ (rig.manager.getCurrentFrame(), first);
    EXPECT_EQ (rig.manager.getPendingFrame(), nullptr);
}

TEST (RenderFrameManager, SameStructureIsAppliedInPlaceWithoutAFade)
{
    ManagerRig rig;
    rig.offer (tmvtest::makeFrame (twoPaths (3.0f)));
    rig.manager.timerCallback();
    rig.listener.log.clear();

    // Positions and angles may change freely within one structure, so the frame goes in at the
    // next tick though the listener is sounding.
    auto moved = twoPaths (7.5f);
    moved.paths[1].cosMic = -0.3f;
    const auto* second = rig.offer (tmvtest::makeFrame (moved));
    rig.manager.timerCallback();
    EXPECT_EQ (rig.listener.log, (std::vector<std::string> { "update", "unmute" }));
    EXPECT_EQ (rig.manager.getCurrentFrame(), second);
}

TEST (RenderFrameManager, StructuralChangeWithoutAudioForcesSilenceAtTheThirdWaitingTick)
{
    ManagerRig rig;
    rig.offer (tmvtest::makeFrame (twoPaths (3.0f)));
    rig.manager.timerCallback();
    rig.listener.log.clear();

    const auto* changed = rig.offer (tmvtest::makeFrame (twoPaths (3.0f, false)));
    // The listener never reports silence by itself here, so the first two ticks each ask for a
    // mute and raise the wait count to 1 and 2. The third calls muteNow, rebuilds, unmutes and
    // sets the count back to 0.
    rig.manager.timerCallback();
    EXPECT_EQ (rig.manager.getWaitCount(), 1);
    rig.manager.timerCallback();
    EXPECT_EQ (rig.manager.getWaitCount(), 2);
    EXPECT_EQ (rig.listener.log, (std::vector<std::string> { "mute", "mute" }));
    EXPECT_EQ (rig.manager.getPendingFrame(), changed);

    rig.manager.timerCallback();
    EXPECT_EQ (rig.listener.log, (std::vector<std::string> { "mute", "mute", "muteNow", "rebuild", "unmute" }));
    EXPECT_EQ (rig.manager.getCurrentFrame(), changed);
    EXPECT_EQ (rig.manager.getWaitCount(), 0);
}

TEST (RenderFrameManager, OnlyTheNewestWaitingFrameIsAppliedAndAnUndoneChangeFadesBackIn)
{
    // clang-format off
    struct Row { bool secondStructural; const char* applied; };
    // clang-format on
    for (const Row row : { Row { true, "rebuild" }, Row { false, "update" } })
    {
        SCOPED_TRACE (row.applied);
        ManagerRig rig;
        rig.offer (tmvtest::makeFrame (twoPaths (3.0f)));
        rig.manager.timerCallback();
        rig.listener.log.clear();

        rig.offer (tmvtest::makeFrame (twoPaths (3.0f, false)));
        rig.manager.timerCallback();

        // The newest frame is compared with the one in force, not with the one waiting. With
        // reflections on and two paths it matches the first frame again, so an update is enough; a
        // third path makes it a rebuild.
        auto newest = twoPaths (4.0f, true);
        if (row.secondStructural)
            newest.paths.push_back ({ 0.5f, 0.5f, 9.0f });
        const auto* last = rig.offer (tmvtest::makeFrame (newest));

        rig.listener.muted = row.secondStructural; // the fade-out has ended by now
        // In the update row the listener is still sounding, yet the frame is applied at this tick,
        // since an update needs no silence. In the rebuild row silence has been reached, so
        // muteNow is not called.
        rig.manager.timerCallback();
        EXPECT_EQ (rig.listener.log, (std::vector<std::string> { "mute", row.applied, "unmute" }));
        // Two frames were applied, the first and the last; the one that was waiting when the last
        // arrived never reached the listener.
        ASSERT_EQ (rig.listener.applied.size(), 2u);
        EXPECT_EQ (rig.listener.applied.back(), last);
        EXPECT_EQ (rig.manager.getCurrentFrame(), last);
    }
}

TEST (RenderFrameManager, ApplyingNowNeedsNoTicksAndNoSilenceFirst)
{
    // Before the first block: whatever the frame in force, the newest frame is applied at once
    // and the listener unmuted; a structural change does not wait for a fade to silence.
    // clang-format off
    struct Row { const char* name; bool withCurrent; bool structural; std::vector<std::string> log; };
    // A rebuild on this route calls muteNow even for the first frame, when the listener is already
    // muted; the timer's route skips it in that case.
    const Row rows[] = {
        { "first frame", false, true, { "muteNow", "rebuild", "unmute" } },
        { "same structure", true, false, { "update", "unmute" } },
        { "new structure", true, true, { "muteNow", "rebuild", "unmute" } },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ManagerRig rig;

        if (row.withCurrent)
        {
            rig.offer (tmvtest::makeFrame (twoPaths (3.0f)));
            rig.manager.timerCallback();
            rig.listener.muted = false;
            rig.listener.log.clear();
        }

        const auto* newest = rig.offer (tmvtest::makeFrame (twoPaths (5.0f, ! row.structural)));
        EXPECT_TRUE (rig.manager.applyNewestNow());
        EXPECT_EQ (rig.listener.log, row.log);
        EXPECT_EQ (rig.manager.getCurrentFrame(), newest);
        EXPECT_EQ (rig.manager.getPendingFrame(), nullptr);
        EXPECT_EQ (rig.manager.getWaitCount(), 0);
    }
}

TEST (RenderFrameManager, ApplyingNowWithoutAnyFrameLeavesTheListenerSilent)
{
    ManagerRig rig;
    // False reports that nothing was applied. The listener must not be unmuted then, as it has no
    // frame to render.
    EXPECT_FALSE (rig.manager.applyNewestNow());
    EXPECT_TRUE (rig.listener.log.empty());
    EXPECT_TRUE (rig.listener.isMuted());
}
