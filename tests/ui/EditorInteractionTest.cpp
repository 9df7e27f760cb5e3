/*
 * Opens two editors over the same three plugin instances and checks that what is done in one
 * reaches the other through the shared parameters. A test acts on editor A through its controls,
 * then runs the message queue and timers of editor B once and reads B's controls. The later tests
 * close one editor while the other goes on working, and let a second thread add and remove
 * instances while both editors tick. Ticks are called by hand, so no test waits for a real timer.
 */
#include "EditorScene.h"

#include "state/ParameterTable.h"
#include "ui/global/MicrophoneMixerComponent.h"
#include "ui/global/RoomSetupComponent.h"
#include "ui/global/TmvGlobalControlsComponent.h"
#include "ui/instance/TmvInstanceHeaderComponent.h"
#include "ui/list/TmvInstanceListHeaderComponent.h"
#include "ui/list/TmvListComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tmv;
using editortest::tickTimers;

namespace
{
/** Two editors of the orchestra scene, on Violins and on Violas. */
struct TwoEditors
{
    TwoEditors() : b (std::make_unique<TmvUserInterface> (scene.fixture.processor (1)))
    {
        // The scene settles its own editor in its constructor; this second one is made outside it
        // and needs its own size and settling before a test reads it.
        b->setSize (1350, 800);
        editortest::OrchestraScene::settle (*b);
    }

    // Valid while the fixture's editor is open: after closeEditor() a test has to work with b
    // instead.
    TmvUserInterface& a() { return *scene.fixture.editor(); }

    /** What one tick of the other editor's timers sees. */
    static void oneTick (TmvUserInterface& editor)
    {
        // Posted messages go first, so the timers see their effects. Unlike settle(), this makes a
        // single pass and leaves the render pipeline alone, so a change that needed a second tick
        // would fail the test.
        tmvtest::drainMessageQueue();
        tickTimers (editor);
    }

    static SoundSourceComponent& itemIn (TmvUserInterface& editor, PluginInstance& instance)
    {
        // The result of the search is dereferenced unchecked, so the instance must already have an
        // item on this editor's stage.
        return *editor.getStageView()->getCanvas().findSoundSource (instance);
    }

    static MixerChannelComponent& stripIn (TmvUserInterface& editor, int index)
    {
        return *editor.getGlobalColumn()->getMixer().getStrip (index);
    }

    PluginInstance& instance (int index) { return scene.fixture.processor (index).getPluginInstance(); }

    // Declared before b: b's constructor takes a processor from the scene, and members are
    // destroyed in reverse order, so b goes while its processor still exists.
    editortest::OrchestraScene scene;
    std::unique_ptr<TmvUserInterface> b;
};

/** Drags the instance's stage item in the editor by a pixel offset. */
void dragItem (TmvUserInterface& editor, PluginInstance& instance, juce::Point<int> by)
{
    auto& item = TwoEditors::itemIn (editor, instance);
    tmvtest::MouseDriver mouse (item.getPositionControl());
    // Read once before the press, so that the drag and the release aim at the same point even when
    // the item has already moved under the mouse.
    const auto from = stagetest::centreOf (item);
    mouse.down (stagetest::handlePoint (item, from));
    mouse.drag (stagetest::handlePoint (item, from + by));
    mouse.up (stagetest::handlePoint (item, from + by));
}

TEST (EditorInteraction, ADragInOneEditorShowsInTheOtherAfterOneTick)
{
    TwoEditors editors;
    auto& violins = editors.instance (0);
    const auto before = TwoEditors::itemIn (*editors.b, violins).getStagePosition();

    dragItem (editors.a(), violins, { 40, 20 });
    const auto written = stagetest::storedSource (violins.getParameterSet()).getPosition();
    // Without a real move, B's old position would equal the stored one and the checks after the
    // tick would pass with no update at all.
    ASSERT_NE (written.x, before.x);

    TwoEditors::oneTick (*editors.b);
    const auto shown = TwoEditors::itemIn (*editors.b, violins).getStagePosition();
    EXPECT_FLOAT_EQ (shown.x, written.x);
    EXPECT_FLOAT_EQ (shown.y, written.y);
}

TEST (EditorInteraction, ARenameAndAColourInOneEditorShowInTheOtherAfterOneTick)
{
    TwoEditors editors;
    auto* header = dynamic_cast<TmvInstanceHeaderComponent*> (
        editors.a().getInstanceControls().getControls()->getModules().getHeader());
    ASSERT_NE (header, nullptr);
    auto* rowInB = editors.b->getInstanceList().getList().getRow (0);
    ASSERT_NE (rowInB, nullptr);
    ASSERT_EQ (rowInB->getNameLabel().getText(), "Violins");

    // As the name's in-place editor commits, and as the palette hands over a pick.
    header->getNameLabel().setText ("First Violins", juce::sendNotificationSync);
    header->getSwatch().setColour (juce::Colour (0xff8040c0));
    header->getSwatch().getListener().colourChanged();
    EXPECT_EQ (rowInB->getNameLabel().getText(), "Violins") << "not before the tick";

    TwoEditors::oneTick (*editors.b);
    // Fetched again because a tick may rebuild child components, which would leave the earlier row
    // pointer dangling.
    rowInB = editors.b->getInstanceList().getList().getRow (0);
    ASSERT_NE (rowInB, nullptr);
    EXPECT_EQ (rowInB->getNameLabel().getText(), "First Violins");
    EXPECT_EQ (rowInB->getInstanceColour(), juce::Colour (0xff8040c0));
    EXPECT_EQ (TwoEditors::itemIn (*editors.b, editors.instance (0)).getColour(), juce::Colour (0xff8040c0));
}

TEST (EditorInteraction, ARoomChangeAndAMixerMoveShowInTheOtherAfterOneTick)
{
    TwoEditors editors;
    auto& roomsA = editors.a().getGlobalColumn()->getRoomSetup().getRoomChooser();
    auto& roomsB = editors.b->getGlobalColumn()->getRoomSetup().getRoomChooser();
    ASSERT_EQ (roomsB.getShownName(), "Concert Hall A");

    tmvtest::MouseDriver (roomsA.getRightArrow()).click ({ 4.0f, 4.0f });
    // Proves that the click changed A's room; otherwise two unchanged choosers would agree below
    // and hide a missing update.
    ASSERT_NE (roomsA.getShownName(), "Concert Hall A");
    TwoEditors::oneTick (*editors.b);
    EXPECT_EQ (roomsB.getShownName(), roomsA.getShownName());

    // The synchronous notification runs the fader's listeners before setValue returns, so the
    // change is made before B's tick.
    TwoEditors::stripIn (editors.a(), 0).getLevelFader().setValue (-6.0, juce::sendNotificationSync);
    TwoEditors::oneTick (*editors.b);
    EXPECT_DOUBLE_EQ (TwoEditors::stripIn (*editors.b, 0).getLevelFader().getValue(), -6.0);
    EXPECT_DOUBLE_EQ (TwoEditors::stripIn (*editors.b, 1).getLevelFader().getValue(), 0.0) << "one field only";
}

TEST (EditorInteraction, ClosingEitherEditorLeavesTheOtherWorking)
{
    // Each pass builds a fresh scene, since closing an editor cannot be undone within it. Both
    // orders are tried because A belongs to the fixture and b to TwoEditors.
    for (const auto closeFirst : { true, false })
    {
        SCOPED_TRACE (closeFirst ? "A closed" : "B closed");
        TwoEditors editors;
        auto& violas = editors.instance (1);

        if (closeFirst)
            editors.scene.fixture.closeEditor();
        else
            editors.b.reset();

        // Chosen after the closing: just the surviving side of the conditional is evaluated, so
        // the closed editor is not dereferenced.
        auto& left = closeFirst ? *editors.b : editors.a();
        TwoEditors::oneTick (left);
        const auto before = stagetest::storedSource (violas.getParameterSet()).getPosition();
        dragItem (left, violas, { -30, 10 });
        const auto after = stagetest::storedSource (violas.getParameterSet()).getPosition();
        EXPECT_NE (after.x, before.x) << "the drag still writes";

        auto& rooms = left.getGlobalColumn()->getRoomSetup().getRoomChooser();
        tmvtest::MouseDriver (rooms.getRightArrow()).click ({ 4.0f, 4.0f });
        TwoEditors::oneTick (left);
        EXPECT_NE (rooms.getShownName(), "Concert Hall A");
    }
}

TEST (EditorInteraction, AHostThreadAddsAndRemovesInstancesWhileTwoEditorsTick)
{
    TwoEditors editors;
    // Declared after editors, so if an assertion leaves the test early these instances are
    // destroyed while both editors still stand.
    std::vector<std::unique_ptr<TmvAudioProcessor>> kept;
    std::atomic<bool> done { false };

    // The host's thread: six instances come, four of them go again in between, two stay.
    std::thread host ([&] {
        std::vector<std::unique_ptr<TmvAudioProcessor>> made;

        for (int i = 0; i < 6; ++i)
        {
            made.push_back (createTmvAudioProcessor());

            // At i = 2 the list holds three and drops to one; at i = 5 it holds four and drops to
            // two, the last two made. Erasing from the front removes the oldest, so additions and
            // removals interleave.
            if (i % 3 == 2)
            {
                made.erase (made.begin());
                made.erase (made.begin());
            }
        }

        kept = std::move (made);
        // Set last, after the survivors are handed over, so the loop below keeps both editors
        // ticking through every addition and removal.
        done = true;
    });

    while (! done.load())
    {
        tmvtest::drainMessageQueue();
        tickTimers (editors.a());
        tickTimers (*editors.b);
    }

    // The join comes before kept is read, as the host thread writes it.
    host.join();
    ASSERT_EQ (kept.size(), 2u);

    for (auto* editor : { &editors.a(), editors.b.get() })
    {
        editortest::OrchestraScene::settle (*editor);
        // Called directly, so the counts below do not depend on when the watcher would next update
        // by itself. Five is the scene's three instances plus the two kept.
        editor->getWatcher().update();
        auto& canvas = editor->getStageView()->getCanvas();
        EXPECT_EQ (canvas.getNumSoundSources(), 5);
        EXPECT_EQ (editor->getWatcher().getInstances().size(), 5);
        EXPECT_EQ (editor->getInstanceList().getList().getNumRows(), 5);

        for (int i = 0; i < 3; ++i)
            EXPECT_NE (canvas.findSoundSource (editors.instance (i)), nullptr) << i;

        for (auto& p : kept)
            EXPECT_NE (canvas.findSoundSource (p->getPluginInstance()), nullptr);
    }

    // The instances made on the host's thread go on the message thread, with the editors open.
    kept.clear();
    // With the two kept instances destroyed, the stage and the list must fall back from five to
    // the scene's three.
    editortest::OrchestraScene::settle (editors.a());
    editors.a().getWatcher().update();
    EXPECT_EQ (editors.a().getStageView()->getCanvas().getNumSoundSources(), 3);
    EXPECT_EQ (editors.a().getInstanceList().getList().getNumRows(), 3);
}
} // namespace
