#pragma once

#include "ui/base/EditorContext.h"
#include "ui/widgets/TmvButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tmv
{
/** What a gallery shows: items with unique ids, names, descriptions and optional pictures, and
    the user's pick. Message thread. */
class TmvGalleryModel
{
public:
    virtual ~TmvGalleryModel() = default;
    virtual int getNumItems() = 0;
    virtual int getItemId (int index) = 0;
    virtual juce::String getItemName (int index) = 0;
    virtual juce::String getItemDescription (int index);
    /** The user picked the item (or a fallback moved the selection to it). */
    virtual void itemSelected (int index);
    virtual bool hasItemImages();
    virtual juce::Image getItemImage (int index);
};

/** A chooser that shows one item of its model in a dark field between two wrap-around arrows,
    opens a menu of all items on a click in the field, and lists all items below its header when
    it is neither 30 (compact) nor 68 (detailed) pixels high. The menu is one of the editor's it
    is handed, so closing that editor dismisses it. Message thread. */
class TmvGallery : public juce::Component,
                   public juce::Button::Listener,
                   public juce::ListBoxModel
{
public:
    enum Mode
    {
        compactMode = 0,
        detailedMode = 1,
        listMode = 2
    };

    /** Selected index 0, compact, no list, no pictures; the owner calls refreshFromModel once its
        items exist. Model and editor are not owned. */
    TmvGallery (TmvGalleryModel& model, EditorContext& editor);
    ~TmvGallery() override;

    /** Wraps the index around the item count, shows it and, when it changed and notifyModel is
        set (or through the list box in list mode), tells the model. */
    void setSelectedIndex (int index, bool notifyModel);
    /** Shows the item with the id; an id no item has falls back to item 0, telling the model only
        when the selection moves. */
    void selectItemWithId (int id);
    /** Shows an item that is not in the list (by its own name) with no item selected, telling
        nobody; the next pick or selectItemWithId leaves this state. */
    void showUnlistedItem (const juce::String& name, const juce::String& description);
    /** Follows a changed item list: drops a selection past the end and caches the pictures. */
    void refreshFromModel();
    int getSelectedIndex() const noexcept { return selectedIndex; }
    /** The name the field shows: the selected item's, or the unlisted item's. */
    juce::String getShownName();
    Mode getMode() const noexcept { return mode; }

    /** The height a gallery takes in the space available: 30, 68, or all of it from 120 up. */
    static int fitHeight (int available) noexcept;

    /** The menu of all items, ids index + 1, in model order. */
    juce::PopupMenu createMenu();
    /** The space between the arrows that shows the selected item. */
    juce::Rectangle<int> getFieldArea() const;

    juce::Button& getLeftArrow() noexcept { return leftArrow; }
    juce::Button& getRightArrow() noexcept { return rightArrow; }
    juce::ListBox* getListBox() const noexcept { return listBox.get(); }
    int getNumCachedImages() const noexcept { return itemImages.size(); }

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

private:
    void showList();
    void hideList();
    /** Selects the row in the list box (which reports it back) unless it is its first selected row. */
    void selectListRow (int row);

    TmvGalleryModel& model;
    EditorContext& editor;
    TmvArrowButton leftArrow { 3 }, rightArrow { 2 };
    int selectedIndex = 0;
    Mode mode = compactMode;
    std::unique_ptr<juce::ListBox> listBox;
    juce::Array<juce::Image> itemImages;
    bool ignoreListReports = false;
    juce::String unlistedName, unlistedDescription; // shown while the selected index is -1

    JUCE_DECLARE_NON_COPYABLE (TmvGallery)
};
} // namespace tmv
