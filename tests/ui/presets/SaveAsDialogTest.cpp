#include "support/TestSupport.h"
#include "support/UiRender.h"

#include "ui/base/GuiResources.h"
#include "ui/base/TmvLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

using namespace tmv;

namespace
{
struct ColourRow
{
    int id;
    juce::uint32 argb;
};

/** The editor's look installed as the desktop's default, as an open editor does: a dialog box
    that opens on the desktop finds its colours there. */
struct DefaultLook
{
    DefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~DefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    TmvLookAndFeel lookAndFeel;
};

/** The framework's own save dialog as "SAVE AS" opens it without a desktop file dialog: a file
    browser in save mode for files under a dialog box on the look's alert background, with a name
    typed. Built as a child of a plain parent, so it renders offscreen. */
struct SaveAsDialog : DefaultLook
{
    explicit SaveAsDialog (const juce::File& folder)
        : browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting,
                   folder, &filter, nullptr)
    {
        parent.setLookAndFeel (&lookAndFeel);
        parent.setSize (700, 500);
        dialog = std::make_unique<juce::FileChooserDialogBox> ("Save as ...", juce::String(), browser, true,
                                                               browser.findColour (juce::AlertWindow::backgroundColourId),
                                                               &parent);
        dialog->setBounds (0, 0, 600, 440);
        browser.setFileName ("Strings");
    }

    ~SaveAsDialog()
    {
        dialog.reset();
        parent.setLookAndFeel (nullptr);
    }

    juce::Component parent;
    juce::WildcardFileFilter filter { "*.tmv2preset", "*", "presets" };
    juce::FileBrowserComponent browser;
    std::unique_ptr<juce::FileChooserDialogBox> dialog;
};

template <typename ChildType>
ChildType& childOf (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<ChildType*> (child))
            return *found;

    throw std::runtime_error ("no such child");
}

/** The most frequent colour of the area (its background) and its brightest pixel's brightness. */
std::pair<juce::Colour, float> backgroundAndBrightest (const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    float brightest = 0.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            ++counts[pixel.getARGB()];
            brightest = juce::jmax (brightest, pixel.getPerceivedBrightness());
        }

    const auto most = std::max_element (counts.begin(), counts.end(),
                                        [] (const auto& a, const auto& b) { return a.second < b.second; });
    return { juce::Colour (most->first), brightest };
}

TEST (SaveAsDialog, TheLookGivesTheFileChooserColoursOfTheEditorsTextsAndFields)
{
    const ColourRow rows[] = {
        { juce::FileChooserDialogBox::titleTextColourId, 0xffdbdbdb },
        { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, 0xff222223 },
        { juce::FileBrowserComponent::currentPathBoxTextColourId, 0xffdddddd },
        { juce::FileBrowserComponent::currentPathBoxArrowColourId, 0xffdddddd },
        { juce::FileBrowserComponent::filenameBoxBackgroundColourId, 0xff222223 },
        { juce::FileBrowserComponent::filenameBoxTextColourId, 0xffdddddd },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xff333230 },
        { juce::DirectoryContentsDisplayComponent::textColourId, 0xffdddddd },
        { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, 0xffffc231 },
        { juce::TreeView::linesColourId, 0xff888877 },
        { juce::TreeView::selectedItemBackgroundColourId, 0xff333230 },
    };
    TmvLookAndFeel lookAndFeel;

    for (const auto& row : rows)
        EXPECT_EQ (lookAndFeel.findColour (row.id).getARGB(), row.argb) << "colour id 0x" << std::hex << row.id;
}

TEST (SaveAsDialog, TitlePathAndTypedNameAreLightOnTheDialogsDarkGrey)
{
    const auto folder = tmvtest::testHome().getChildFile ("save-as-dialog");
    ASSERT_TRUE (folder.createDirectory());
    SaveAsDialog dialog (folder);
    tmvtest::drainMessageQueue();
    const auto image = tmvtest::renderComponent (*dialog.dialog);

    auto& pathBox = childOf<juce::ComboBox> (dialog.browser);
    auto& nameBox = childOf<juce::TextEditor> (dialog.browser);
    ASSERT_EQ (nameBox.getText(), "Strings");
    const auto inDialog = [&] (juce::Component& c) { return dialog.dialog->getLocalArea (&c, c.getLocalBounds()); };
    const auto title = juce::Rectangle<int> (0, 0, dialog.dialog->getWidth(), inDialog (dialog.browser).getY());

    // Each text lies on its own background and stands out from it as light on dark.
    // clang-format off
    const std::pair<const char*, juce::Rectangle<int>> areas[] = {
        { "title", title }, { "path box", inDialog (pathBox).reduced (2) }, { "file name", inDialog (nameBox) },
    };
    // clang-format on

    for (const auto& [what, area] : areas)
    {
        const auto [background, brightest] = backgroundAndBrightest (image, area);
        EXPECT_LT (background.getPerceivedBrightness(), 0.2f) << what << ": background " << background.toString();
        EXPECT_GT (brightest - background.getPerceivedBrightness(), 0.6f) << what;
    }

    EXPECT_EQ (backgroundAndBrightest (image, inDialog (pathBox).reduced (2)).first, fieldBackgroundColour);
    EXPECT_EQ (backgroundAndBrightest (image, title).first, overlayBackgroundColour);
    folder.deleteRecursively();
}
} // namespace
