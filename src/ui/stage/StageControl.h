#pragma once

#include "stage/geometry/Geometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tmv
{
class ParameterSet;
class StageCanvas;

/** The round handle in an item's centre: dragging it moves the item. Message thread. */
class PositionControl : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The handle was dragged to a screen position (also every 10 ms while held still). */
        virtual void positionDragged (juce::Point<int> screenPosition) = 0;
        virtual juce::Colour getColour() const = 0;
        virtual bool isSelected() const { return false; }
    };

    explicit PositionControl (Listener& listener);

    /** A press and a release also reach the item (selection, bring to front, end of an edit). */
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    /** Only the outline takes the mouse (tolerance 1 pixel). */
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    /** The outline in the item's pixel coordinates. */
    juce::Path path;

private:
    Listener& listener;
};

/** The triangle in front of an item's centre: dragging turns the item, a double click resets
    its direction. Message thread. */
class DirectionControl : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void directionDragged (juce::Point<int> screenPosition) = 0;
        virtual juce::Colour getColour() const = 0;
        virtual bool isSelected() const { return false; }
        virtual void directionDoubleClicked() = 0;
    };

    explicit DirectionControl (Listener& listener);

    /** A press and a release also reach the item (selection, bring to front, end of an edit). */
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    /** Only the outline takes the mouse (tolerance 1 pixel). */
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    /** The outline in the item's pixel coordinates. */
    juce::Path path;

private:
    Listener& listener;
};

/** The base of every item on the stage canvas: a square child centred on the item's stage
    position, drawn from a cached image turned to the item's direction, with a position and a
    direction handle; only the handles take the mouse. Message thread. */
class StageControl : public juce::Component,
                     public PositionControl::Listener,
                     public DirectionControl::Listener
{
public:
    explicit StageControl (StageCanvas& canvas);
    ~StageControl() override;

    /** Side of the square image in pixels. */
    virtual int getImageSize() = 0;
    /** Draws the symbol; the transform maps item pixels (origin at the centre, +y facing) to the image. */
    virtual void paintImage (juce::Graphics& g, const juce::AffineTransform& transform) = 0;
    /** Where the item's centre is shown, in stage m (always finite, inside the stage). */
    virtual Vector3 getStagePosition() = 0;
    /** The facing direction in turns. */
    virtual double getDirectionTurns() = 0;
    /** The user moved the item to a point already clamped to the stage box (z = 0). */
    virtual void setPosition (Vector3 position) = 0;
    /** The user turned the item towards a direction (only its horizontal part counts). */
    virtual void setDirection (Vector3 direction) = 0;

    /** Re-draws the cached image and the handle outlines; re-places the item when its size changed. */
    void renderCachedImage();
    /** Moves the item to its stage position (no re-render). */
    void updatePosition();

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The end of a drag of a handle: one finished edit for the host when the drag wrote. */
    void mouseUp (const juce::MouseEvent& e) override;

    void positionDragged (juce::Point<int> screenPosition) override;
    void directionDragged (juce::Point<int> screenPosition) override;

    const juce::Image& getCachedImage() const noexcept { return cachedImage; }
    PositionControl& getPositionControl() noexcept { return positionControl; }
    DirectionControl& getDirectionControl() noexcept { return directionControl; }
    StageCanvas& getCanvas() const noexcept { return canvas; }

protected:
    /** Repaints both handles (their look follows the selection). */
    void repaintHandles();
    /** A drag step wrote the set: the host hears of the edit when the button is released. */
    void noteDragEdit (ParameterSet& set) noexcept { draggedSet = &set; }

    StageCanvas& canvas;

private:
    juce::Image cachedImage;
    ParameterSet* draggedSet = nullptr;
    PositionControl positionControl { *this };
    DirectionControl directionControl { *this };

    JUCE_DECLARE_NON_COPYABLE (StageControl)
};
} // namespace tmv
