/*
 * Keeps one selected index in step between a model, a header field with arrows and a menu, and an
 * optional list box. Arrow clicks and menu picks go through setSelectedIndex, which selects the
 * row in the box if there is one. The box reports that row to selectedRowsChanged, which comes
 * back into setSelectedIndex to store it and tell the model. The outer call then finds the index
 * already stored and stops, so the model hears of the move once. The height decides in resized
 * whether the list box exists.
 */
#include "ui/global/TmvGallery.h"

#include "ui/base/GuiResources.h"

namespace tmv
{
juce::String TmvGalleryModel::getItemDescription (int) { return {}; }
void TmvGalleryModel::itemSelected (int) {}
// refreshFromModel asks for getItemImage only when this is true, so a model with pictures
// overrides both.
bool TmvGalleryModel::hasItemImages() { return false; }
juce::Image TmvGalleryModel::getItemImage (int) { return {}; }

TmvGallery::TmvGallery (TmvGalleryModel& galleryModel, EditorContext& editorToUse)
    : model (galleryModel), editor (editorToUse)
{
    leftArrow.addListener (this);
    rightArrow.addListener (this);
    addAndMakeVisible (leftArrow);
    addAndMakeVisible (rightArrow);
}

TmvGallery::~TmvGallery()
{
    // The box goes while the gallery is still whole, since the gallery is also the box's model.
    hideList();
}

// A result of 30 or 68 is a height that resized takes as a mode without a list. 119 gives 68,
// while 120 gives 120 and so opens the list. 67 gives 30, and so does 20, so the result can exceed
// the space.
int TmvGallery::fitHeight (int available) noexcept
{
    if (available >= 120)
        return available;
    return available < 68 ? 30 : 68;
}

void TmvGallery::selectListRow (int row)
{
    // Skipping a row that is already selected ends the round trip: selectRow leads to
    // selectedRowsChanged, then to setSelectedIndex, which lands here again.
    if (listBox != nullptr && listBox->getSelectedRow (0) != row)
        listBox->selectRow (row);
}

void TmvGallery::setSelectedIndex (int index, bool notifyModel)
{
    const auto n = model.getNumItems();
    // With 5 items, -1 becomes 4 and 5 becomes 0. Indices further out go to the same ends rather
    // than being taken modulo the count: -3 also gives 4.
    if (index < 0)
        index = n - 1;
    else if (index >= n)
        index = 0;

    // The list box reports its new row back through selectedRowsChanged, which tells the model.
    selectListRow (index);

    if (index == selectedIndex)
        return;

    selectedIndex = index;
    if (notifyModel)
        model.itemSelected (index);
    repaint();
}

void TmvGallery::selectItemWithId (int id)
{
    const auto n = model.getNumItems();
    if (selectedIndex >= 0 && selectedIndex < n && model.getItemId (selectedIndex) == id)
        return;

    for (int i = 0; i < n; ++i)
    {
        if (model.getItemId (i) == id)
        {
            setSelectedIndex (i, false);
            return;
        }
    }

    // With a list box, this call may already have moved selectedIndex to 0 and told the model
    // through the box's report. The test after it keeps the model from being told twice.
    selectListRow (0);
    if (selectedIndex != 0)
    {
        selectedIndex = 0;
        model.itemSelected (0);
        repaint();
    }
}

void TmvGallery::showUnlistedItem (const juce::String& name, const juce::String& description)
{
    unlistedName = name;
    unlistedDescription = description;
    if (listBox != nullptr)
    {
        // The box reports the empty selection as row -1, which would pick the last item.
        const juce::ScopedValueSetter<bool> quiet (ignoreListReports, true);
        listBox->deselectAllRows();
    }
    selectedIndex = -1;
    repaint();
}

juce::String TmvGallery::getShownName()
{
    // An index past the end, as after the model has shrunk and before refreshFromModel runs, also
    // gives the unlisted name.
    return juce::isPositiveAndBelow (selectedIndex, model.getNumItems()) ? model.getItemName (selectedIndex) : unlistedName;
}

void TmvGallery::refreshFromModel()
{
    // The box takes the new row count first, so that a row selected below is checked against the
    // current items.
    if (listBox != nullptr)
        listBox->updateContent();

    const auto n = model.getNumItems();
    // An index of 5 with 3 items left moves to 0 and the model is told. An index of 0 in an empty
    // model also enters here but changes nothing.
    if (selectedIndex >= n)
    {
        selectListRow (0);
        if (selectedIndex != 0)
        {
            selectedIndex = 0;
            model.itemSelected (0);
            repaint();
        }
    }

    // Pictures are fetched when the cache size differs from the item count, so repeated refreshes
    // of the same list load no images again.
    if (model.hasItemImages() && itemImages.size() != n)
    {
        itemImages.clear();
        for (int i = 0; i < n; ++i)
            itemImages.add (model.getItemImage (i));
    }

    repaint();
}

juce::PopupMenu TmvGallery::createMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    // Ids start at 1 because JUCE reports 0 for a menu closed without a choice; mouseDown takes
    // the 1 off again.
    for (int i = 0; i < model.getNumItems(); ++i)
        menu.addItem (i + 1, model.getItemName (i), true, false);
    return menu;
}

juce::Rectangle<int> TmvGallery::getFieldArea() const
{
    const auto l = leftArrow.getBounds();
    const auto r = rightArrow.getBounds();
    // Leaves 3 pixels beside both arrows. At width 200 in compact mode the arrows stand at x 4 and
    // 182, 14 wide, so the field starts at 21 and is 182 - 14 - 4 - 6 = 158 wide, ending at 179.
    // jmax keeps a narrow gallery from giving a negative width.
    return { l.getRight() + 3, l.getY(), juce::jmax (0, r.getX() - l.getWidth() - l.getX() - 6), juce::jmax (0, l.getHeight()) };
}

void TmvGallery::mouseDown (const juce::MouseEvent&)
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea (localAreaToGlobal (getFieldArea()))
                             .withStandardItemHeight (16);
    // The result can come after the gallery has been deleted; the guard is null by then and the
    // pick is dropped.
    juce::Component::SafePointer<TmvGallery> guard (this);
    auto pick = [guard] (int result) {
        if (guard != nullptr && result != 0)
            guard->setSelectedIndex (result - 1, true);
    };

    editor.getModals().showMenu (createMenu(), options, *this, pick);
}

void TmvGallery::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto f = getFieldArea();

    drawInsetField (g, bounds, false);
    g.setColour (juce::Colours::white.withAlpha (tmvAlpha (0.02f)));
    g.fillRect (f);
    drawSelectionGlow (g, f);

    const auto n = model.getNumItems();
    // False for the unlisted item and for an index the model no longer has. The description then
    // comes from the unlisted text and no picture is drawn.
    const auto hasItem = selectedIndex >= 0 && selectedIndex < n;
    const auto name = getShownName();
    const auto description = hasItem ? model.getItemDescription (selectedIndex) : unlistedDescription;

    g.setColour (accentColour);
    g.setFont (getGuiFont().withHeight (16.0f));
    // Above the separator line at y = 22 the name stands 4 pixels higher: the typeface's capitals
    // start 3 pixels below the text's top, so 6 pixels down their feet stood on the line, which
    // read as an underline. Now they end 3 pixels above it, the gap the description keeps below.
    g.drawText (name, f.translated (6, mode == compactMode ? 6 : 2), juce::Justification::topLeft, true);

    if (mode != compactMode)
    {
        const auto x0 = f.getX() + 4, x1 = f.getRight() - 4;
        if (x1 > x0)
        {
            g.setColour (selectionColour.withAlpha (tmvAlpha (0.2f)));
            g.fillRect (x0, 22, x1 - x0, 1);
        }

        auto text = f.withTop (25).reduced (6, 0);
        const auto pictures = model.hasItemImages();
        // Moves the text clear of the picture, which is drawn from x = 24 further down.
        if (pictures)
            text.setLeft (66);

        g.setColour (juce::Colours::white.withAlpha (tmvAlpha (0.5f)));
        g.setFont (getGuiFont().withHeight (12.0f));
        g.drawFittedText (description, text, juce::Justification::centredLeft, 3, 0.0f);

        // The cache follows the model in refreshFromModel, so until that runs it can be shorter
        // than the item list.
        if (pictures && hasItem && selectedIndex < itemImages.size())
        {
            // JUCE draws images with the current opacity, so the text colour's alpha would
            // otherwise fade the picture too.
            g.setOpacity (1.0f);
            g.drawImageAt (itemImages.getReference (selectedIndex), 24, 25);
        }
    }

    if (mode == listMode && listBox != nullptr)
        drawSelectionGlow (g, listBox->getBounds());

    const auto gloss = bounds.reduced (1).toFloat();
    if (mode == compactMode)
    {
        g.setColour (juce::Colours::white.withAlpha (tmvAlpha (0.04f)));
        // At height 30 the gloss is 16 pixels high: 16.5 cut to a whole pixel.
        g.fillRect (gloss.withHeight ((float) (int) ((float) getHeight() * 0.55f)));
    }
    else
    {
        // A band 14 pixels deep whose lower edge curves down to 34 at the left border, over the
        // first 80 pixels.
        juce::Path p;
        p.startNewSubPath (gloss.getX(), gloss.getY());
        p.lineTo (gloss.getRight(), gloss.getY());
        p.lineTo (gloss.getRight(), gloss.getY() + 14.0f);
        p.lineTo (gloss.getX() + 80.0f, gloss.getY() + 14.0f);
        p.quadraticTo (gloss.getX(), gloss.getY() + 14.0f, gloss.getX(), gloss.getY() + 34.0f);
        p.closeSubPath();
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (tmvAlpha (0.01f)), gloss.getX(), gloss.getY() + 24.0f,
                                                 juce::Colours::white.withAlpha (tmvAlpha (0.04f)), gloss.getX() + 60.0f, gloss.getY(), false));
        g.fillPath (p);
    }
}

void TmvGallery::resized()
{
    const auto h = getHeight();
    // The test is for exact heights, so 50 gives list mode just as 200 does. A resize within list
    // mode keeps the existing box.
    if (h == 30 || h == 68)
    {
        mode = h == 30 ? compactMode : detailedMode;
        hideList();
    }
    else
    {
        mode = listMode;
        if (listBox == nullptr)
            showList();
    }

    const auto r = juce::Rectangle<int> (0, 0, getWidth(), mode == compactMode ? 30 : 68).reduced (4);
    leftArrow.setBounds (r.getX(), r.getY(), 14, r.getHeight());
    rightArrow.setBounds (r.getRight() - 14, r.getY(), 14, r.getHeight());

    // In list mode the header's inner area ends at y = 64. A gallery 200 wide and 200 high
    // therefore gives the list y = 68 and a height of 128.
    if (listBox != nullptr)
        listBox->setBounds (getLocalBounds().withTop (r.getBottom()).reduced (4));
}

void TmvGallery::showList()
{
    listBox = std::make_unique<juce::ListBox> (juce::String(), this);
    listBox->updateContent();
    // The box has read its row count by now, so the row can be found. Its report carries the index
    // already stored, so the model is not told.
    selectListRow (selectedIndex);
    listBox->setRowHeight (model.hasItemImages() ? 40 : 16);
    listBox->getViewport()->setScrollBarsShown (true, false, false, false);
    listBox->getViewport()->setScrollBarThickness (13);
    addAndMakeVisible (*listBox);
}

void TmvGallery::hideList()
{
    if (listBox == nullptr)
        return;
    removeChildComponent (listBox.get());
    // The box's model is this gallery; nothing may call back while it goes.
    listBox->setModel (nullptr);
    listBox.reset();
}

// From -1, the unlisted state, right asks for 0, the first item, and left for -2, which wraps to
// the last.
void TmvGallery::buttonClicked (juce::Button* button)
{
    if (button == &leftArrow)
        setSelectedIndex (selectedIndex - 1, true);
    else if (button == &rightArrow)
        setSelectedIndex (selectedIndex + 1, true);
}

int TmvGallery::getNumRows()
{
    return model.getNumItems();
}

void TmvGallery::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (rowIsSelected)
    {
        g.setColour (juce::Colour (0xff3d414e));
        g.drawRect (0, 0, width, height, 1);
        g.setColour (accentColour);
    }
    else
    {
        g.setColour (captionColour);
    }

    g.setFont (getGuiFont().withHeight (14.0f));
    auto text = juce::Rectangle<int> (0, 0, width, height).reduced (5, 0).withTop (4);
    const auto n = model.getNumItems();
    // Pictures are left out while cache and model differ in number, since a row could then get
    // another item's picture.
    if (model.hasItemImages() && itemImages.size() == n && row >= 0 && row < n)
    {
        g.drawImageAt (itemImages.getReference (row), 2, 2);
        text.setLeft (47);
    }
    // The box can ask for a row the model no longer has, so the row is tested before the model is
    // asked for its name.
    if (row >= 0 && row < n)
        g.drawText (model.getItemName (row), text, juce::Justification::centredLeft, true);
}

void TmvGallery::selectedRowsChanged (int lastRowSelected)
{
    if (ignoreListReports)
        return;
    setSelectedIndex (lastRowSelected, true);
}
} // namespace tmv
