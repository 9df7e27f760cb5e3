#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Pointer events sent to the X server through XTest, as a person's mouse would send them, and the
    pixels of a screen area. The plug-in's editor runs in the bundle with its own JUCE, so the host
    can reach it only through the window system. Message thread. */
class EditorDriver
{
public:
    /** Opens its own connection to the display in DISPLAY. */
    EditorDriver();
    ~EditorDriver();

    /** Whether the display opened and has the XTest extension. */
    bool isReady() const noexcept { return display != nullptr && hasXTest; }

    /** Moves the pointer to a screen point; false when the event was not sent. */
    bool moveTo (juce::Point<int> screen);
    /** Presses (or releases) a pointer button: 1 left, 4 wheel up, 5 wheel down. */
    bool setButton (int button, bool isDown);
    /** Waits until the server has handled every event sent so far. */
    void sync();

    /** The screen's bounds (the root window's); empty without a display. */
    juce::Rectangle<int> getScreenBounds() const;

    /** The first top-level window with this name (a child of the root, or inside a window manager's
        frame) and its bounds on the screen; 0 when none. */
    unsigned long findTopLevelWindow (const juce::String& name, juce::Rectangle<int>& bounds);

    /** Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW). */
    bool requestClose (unsigned long window);

    /** The process id the window's program gives it (_NET_WM_PID); 0 when it gives none. */
    int getWindowProcess (unsigned long window);

    /** The screen's pixels in the area, opaque; the part of the area on the screen only, an
        invalid image when none is. */
    juce::Image grab (juce::Rectangle<int> screenArea);

private:
    void* display = nullptr;
    bool hasXTest = false;

    JUCE_DECLARE_NON_COPYABLE (EditorDriver)
};

/** One step of the pointer script, at a point of the editor. */
struct PointerStep
{
    enum class Kind
    {
        move,
        press,
        release,
        wheelUp,
        wheelDown
    };

    Kind kind;
    juce::Point<int> at;    // editor pixels
};

/** The fixed script for an editor of the given size: drag the first source on the stage, turn the
    wheel over the stage (in, then out again), click the room chooser's right arrow, drag the first
    mixer fader up, open the preferences with the gear and close them with CLOSE. */
std::vector<PointerStep> editorPointerScript (int editorWidth, int editorHeight);
