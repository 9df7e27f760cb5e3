/*
 * Checks how the global column divides its height among room panel, microphone panel and mixer,
 * first by exact bounds and then by rendered pictures. The layout tests store a mixer in the
 * fixture's set, build the column on that set and resize it. The picture tests go through
 * GoldenColumn, which also stores a microphone setup, puts the column on a dark ground and applies
 * the look and feel before rendering. In both cases the set is filled before the column is
 * constructed, so the column starts from the stored state.
 */
#include "support/UiRender.h"
#include "ui/global/GlobalSetFixture.h"

#include "stage/microphones/MicrophoneSetup.h"
#include "ui/base/TmvLookAndFeel.h"
#include "ui/global/TmvGlobalControlsComponent.h"

#include <gtest/gtest.h>

using namespace tmv;
using namespace tmvtest;

// The expected rows fit a layout built from the bottom up: the mixer keeps 292 px, the microphone
// panel takes 106 or 144 px, and the room panel gets the rest. For an editor height of 700 the
// column has 618 px, so the mixer starts at 618 - 292 = 326, the microphones at 326 - 106 = 220,
// and the room fills 0 to 220.
TEST (TmvGlobalControlsComponent, LayoutFollowsTheColumnHeight)
{
    struct Row
    {
        int editorHeight;
        int roomHeight, roomChooser, micY, micHeight, micChooser, mixerY;
    };
    // clang-format off
    const Row rows[] = {
        { 700, 220, 68, 220, 106, 30, 326 },  { 750, 270, 68, 270, 106, 30, 376 },  { 800, 320, 168, 320, 106, 30, 426 },
        { 850, 370, 218, 370, 106, 30, 476 }, { 900, 382, 230, 382, 144, 68, 526 }, { 1000, 482, 330, 482, 144, 68, 626 },
        { 1100, 582, 430, 582, 144, 68, 726 },
    };
    // clang-format on
    GlobalSetFixture f;
    f.storeMixer (2);
    TmvGlobalControlsComponent column (*f.set, f.editor);
    // One column is resized through all rows, so each layout must depend on the new height alone
    // and not on the size before it. Between 850 and 900 the microphone panel switches from 106 to
    // 144 px, which is why the room grows by only 12 px there instead of 50.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.editorHeight);
        column.setSize (240, row.editorHeight - 82);
        EXPECT_EQ (column.getRoomSetup().getBounds(), juce::Rectangle<int> (0, 0, 240, row.roomHeight));
        EXPECT_EQ (column.getRoomSetup().getRoomChooser().getHeight(), row.roomChooser);
        EXPECT_EQ (column.getMicrophoneSetup().getBounds(), juce::Rectangle<int> (0, row.micY, 240, row.micHeight));
        EXPECT_EQ (column.getMicrophoneSetup().getChooser().getHeight(), row.micChooser);
        EXPECT_EQ (column.getMixer().getBounds(), juce::Rectangle<int> (0, row.mixerY, 240, 292));
    }
}

TEST (TmvGlobalControlsComponent, NothingOverlapsAtTheSmallestHeight)
{
    GlobalSetFixture f;
    f.storeMixer (2);
    TmvGlobalControlsComponent column (*f.set, f.editor);
    // This is the 700 row of the layout test, 700 - 82 = 618, where the room chooser has 68 px and
    // the microphone chooser 30 px.
    column.setSize (240, 618);

    // The panels tile the column, and each panel's own children stand apart inside it. (Inside a
    // mixer strip the 29-px buttons overlap each other and the knob's box by design.)
    juce::Array<juce::Component*> panels;
    for (auto* panel : column.getChildren())
        panels.add (panel);
    // The count is asserted first because the loops below would pass without checking anything if
    // the column had no children.
    ASSERT_EQ (panels.size(), 3);
    for (int i = 0; i < panels.size(); ++i)
    {
        EXPECT_TRUE (column.getLocalBounds().contains (panels[i]->getBounds()));
        // Starting at i + 1 visits each pair once and never compares a panel with itself. Panels
        // that only touch, such as one ending at y = 220 and the next starting there, do not count
        // as intersecting.
        for (int j = i + 1; j < panels.size(); ++j)
            EXPECT_FALSE (panels[i]->getBounds().intersects (panels[j]->getBounds()));

        const auto children = panels[i]->getChildren();
        // With fewer than two children the pair check below would be empty and pass without
        // meaning.
        ASSERT_GE (children.size(), 2);
        for (int a = 0; a < children.size(); ++a)
        {
            EXPECT_TRUE (panels[i]->getLocalBounds().contains (children[a]->getBounds())) << children[a]->getBounds().toString();
            for (int b = a + 1; b < children.size(); ++b)
                EXPECT_FALSE (children[a]->getBounds().intersects (children[b]->getBounds()))
                    << children[a]->getBounds().toString() << " and " << children[b]->getBounds().toString();
        }
    }
    EXPECT_EQ (column.getRoomSetup().getRoomChooser().getMode(), TmvGallery::detailedMode);
    EXPECT_EQ (column.getMicrophoneSetup().getChooser().getMode(), TmvGallery::compactMode);
}

namespace
{
/** The editor's dark ground under the column (the column itself paints only its frame). */
struct Ground : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2a2b2d)); }
};

/** The column under the editor's look and feel, with the Decca Tree set up and its three strips. */
struct GoldenColumn : GlobalSetFixture
{
    // The microphone array and the mixer settings come from the same setup, number 1, so the
    // strips match the microphones. Both are stored before the column is made.
    GoldenColumn()
    {
        MicrophoneArray array;
        getMicrophoneSetup (1).getCapsules (array);
        set->setValue (Parameters::microphoneSetup, array.toVar());
        MicrophoneMixerSettings mixer;
        getMicrophoneSetup (1).getDefaultMixerSettings (mixer);
        set->setValue (Parameters::microphoneMixerParameters, mixer.toVar());

        column = std::make_unique<TmvGlobalControlsComponent> (*set, editor);
        holder.addAndMakeVisible (*column);
        // As in the editor: the look and feel is set once the children exist, and reaches them all.
        holder.setLookAndFeel (&lookAndFeel);
    }
    ~GoldenColumn()
    {
        // The column goes first, while the ground and the fixture's set and editor still exist.
        // The ground then lets go of the look and feel, because JUCE does not allow a LookAndFeel
        // to be destroyed while a component still uses it.
        column.reset();
        holder.setLookAndFeel (nullptr);
    }

    juce::Image render (int h)
    {
        holder.setSize (240, h);
        column->setBounds (0, 0, 240, h);
        return renderComponent (holder);
    }

    // Declared before the ground and the column, so it is destroyed after both of them.
    TmvLookAndFeel lookAndFeel;
    Ground holder;
    std::unique_ptr<TmvGlobalControlsComponent> column;
};
} // namespace

// 718 px is the column of an 800 px editor: the picture covers the low microphone panel with its
// 30 px chooser.
TEST (TmvGlobalControlsComponent, GoldenAt718)
{
    GoldenColumn c;
    EXPECT_EQ (c.column->getMixer().getNumStrips(), 3);
    expectMatchesGolden (c.render (718), "global-column-240x718");
}

// 1018 px is the column of an 1100 px editor: the picture covers the tall microphone panel with
// its 68 px chooser.
TEST (TmvGlobalControlsComponent, GoldenAt1018)
{
    GoldenColumn c;
    expectMatchesGolden (c.render (1018), "global-column-240x1018");
}
